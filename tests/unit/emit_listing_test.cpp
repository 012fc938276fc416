// Emission seen through the listing: what each operand kind stores, and the
// worked example NR > 1 { s += $2 } laid down by hand.
#include "exec_fixture.h"

using namespace quib;
using namespace quib::exec_test;

namespace {

class EmitListing : public ExecTest {};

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
