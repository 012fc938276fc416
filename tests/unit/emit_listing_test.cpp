// Emission seen through the listing: what each operand kind stores, and the
// worked example NR > 1 { s += $2 } laid down by hand.
#include "exec_fixture.h"

using namespace quib;
using namespace quib::exec_test;

namespace {

class EmitListing : public ExecTest {};

// NR > 1 { s += $2 } as the translator lays it down (first item, no
// temporary reserved, label counter at 0).
void emit_worked_example(Value* c1, Value* c2) {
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

TEST_F(EmitListing, WorkedExampleListsAsTranslated) {
  emit_worked_example(number(1), number(2));
  EXPECT_EQ(list_instructions(main_head),
            "GT V(NR), \"1.000000\"\n"
            "GOTO \"RLS\" 0\n"
            "ASSIGN @t0, zero_value\n"
            "GOTO \"RLX\" 0\n"
            "ASSIGN @t0, one_value\n"
            "EQ V(@t0), zero_value\n"
            "GOTO \"AWK\" 1\n"
            "ELEMENT $$$$, \"2.000000\"\n"
            "POP slot 0\n"
            "ASSIGN @t0, V(s)\n"
            "ADD V(@t0), alias 0\n"
            "COPY V(s), V(@t0)\n"
            "HALT\n");
}

}  // namespace
