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
