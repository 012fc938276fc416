// Shared set-up of the executor and emission tests: a fresh runtime as the
// driver leaves it before the program text is read, and small helpers to
// make constants and variables.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/listing.h"
#include "exec/opcodes.h"
#include "parser/emit.h"
#include "runtime/array.h"
#include "runtime/code_records.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib::exec_test {

/// A constant as the scanner makes it: the text, and its number when the
/// text looks numeric.
inline Value* constant(const char* text) {
  Value* v = new_value();
  store_text(v, text);
  scan_number(v);
  return v;
}
/// A numeric constant as the scanner makes it: the number and its "%f" text.
inline Value* number(float x) { return set_number(new_value(), x); }
inline Symbol* variable(const char* name) { return install_symbol(name, true); }
/// The VALUE of a variable, made when the name is new.
inline Value* variable_value(const char* name) { return symbol_value(variable(name)); }
inline Value* value_of(const char* name) { return symbol_value(lookup_symbol(name)); }
inline Symbol* array(const char* name) {
  Symbol* a = install_symbol(name, false);
  a->kind = kKindArray;
  return a;
}
// NR > 1 { s += $2 } as the translator lays it down (first item, no
// temporary reserved, label counter at 0).
inline void emit_worked_example(Value* c1, Value* c2) {
  Symbol* t0 = new_temporary();
  emit(GT, op_value(value_of("NR")), op_value(c1));
  int n = new_label_number();
  emit_goto("RLS", n);
  emit(ASSIGN, op_symbol(t0), op_value(zero_value));
  emit_goto("RLX", n);
  make_label("RLS", n);
  emit(ASSIGN, op_symbol(t0), op_value(one_value));
  make_label("RLX", n);
  int item = new_label_number();
  emit(EQ, op_value(symbol_value(t0)), op_value(zero_value));
  emit_goto("AWK", item);
  release_operand(symbol_value(t0));
  emit(ELEMENT, op_symbol(field_array), op_value(c2));
  emit(POP, op_slot(0), op_none());
  Symbol* t = new_temporary();
  Symbol* s = install_symbol("s", true);
  emit(ASSIGN, op_symbol(t), op_value(symbol_value(s)));
  emit(ADD, op_value(symbol_value(t)), op_value(alias_table[0]));
  emit(COPY, op_value(symbol_value(s)), op_value(symbol_value(t)));
  release_operand(symbol_value(t));
  make_label("AWK", item);
}

/// Runs the main list built so far.
inline int run_main() { return run_list(main_head); }

class ExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_runtime(30720);
    range_state_value = new_value();
    one_value = new_value();
    store_text(one_value, "1.000000");
    one_value->number = 1;
    subspec_value = new_value();
    store_text(subspec_value, "@");
    init_alias_table();
    rv_symbol = lookup_symbol("@@RV@@");
  }
};

}  // namespace quib::exec_test
