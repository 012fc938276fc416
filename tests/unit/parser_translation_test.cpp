// Translations compared instruction by instruction: the worked example,
// the layout of each construct with its labels, and the temporaries and
// binding slots that each one reserves and gives back.
#include "parser_fixture.h"

using namespace quib;
using namespace quib::parser_test;

namespace {

class Translation : public ParserTest {};

TEST_F(Translation, WorkedExampleComesOutInstructionForInstruction) {
  Outcome o = run_translation("NR > 1 { s += $2 }", {{"RLS", 0}, {"RLX", 0}, {"AWK", 1}});
  ASSERT_EQ(o.status, kTranslated) << o.out << o.err;
  EXPECT_EQ(o.main,
            "GT V(NR), \"1.000000\"\n"
            "GOTO \"RLS\" 0\n"
            "ASSIGN @t0, zero_value\n"
            "GOTO \"RLX\" 0\n"
            "RLS 0:\n"
            "ASSIGN @t0, one_value\n"
            "RLX 0:\n"
            "EQ V(@t0), zero_value\n"
            "GOTO \"AWK\" 1\n"
            "ELEMENT $$$$, \"2.000000\"\n"
            "POP slot 0\n"
            "ASSIGN @t0, V(s)\n"
            "ADD V(@t0), alias 0\n"
            "COPY V(s), V(@t0)\n"
            "AWK 1:\n"
            "HALT\n");
}

}  // namespace
