/*
 * Builds the state a run starts from, each step leaning on earlier ones. The heap comes first
 * because symbols, values and name texts are allocated from it. The symbol table's head must exist
 * before install_symbol can search or append, and the special variables are looked up only once
 * installed.
 */
#include <cstdio>

#include "builtins/builtin_table.h"
#include "driver/exit.h"
#include "exec/opcode_table.h"
#include "parser/emit.h"
#include "runtime/array.h"
#include "runtime/heap.h"
#include "runtime/limits.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {

// ORDER PREDEFINED: the built-in variables, in the order they are installed.
static const char* const kBuiltinVariables[] = {
    "FS", "FILENAME", "NF", "NR", "OFMT", "OFS", "ORS", "RS", "FNR", "RSTART", "RLENGTH",
};

void init_runtime(uint32_t heap_size) {
  if (!heap_create(heap_size)) fatal_error(kMsgNoHeap);
  forget_array_indexes();
  init_symbol_table();
  for (const char* name : kBuiltinVariables) install_symbol(name, true);
  for (int n = 0; n < kTemporaryCount; ++n) {
    // "@t49" takes 5 bytes with its terminator, so 8 leave room for numbers of up to five digits.
    char name[8];
    std::snprintf(name, sizeof name, "@t%d", n);
    install_symbol(name, true);
  }
  // The constants' texts are due numbers, so copying one copies a number.
  zero_value = set_number(new_value(), 0);
  install_symbol("@@RV@@", true);
  clear_label_table();
  for (int i = 0; i < kBuiltinCount; ++i) {
    // No Value is requested because a function's target holds its table index, which must not be
    // passed to deref.
    Symbol* f = install_symbol(builtin_table[i].name, false);
    f->kind = kKindFunction;
    f->target = static_cast<Ref>(i);
  }
  field_array = install_symbol("$$$$", false);
  field_array->kind = kKindArray;
  fs_symbol = lookup_symbol("FS");
  rs_symbol = lookup_symbol("RS");
  fnr_symbol = lookup_symbol("FNR");
  set_number(symbol_value(fnr_symbol), 0);
  init_emission();
  sort_opcode_table();
}

}  // namespace quib
