// Translations compared instruction by instruction: the worked example,
// the layout of each construct with its labels, and the temporaries and
// binding slots that each one reserves and gives back.
#include "parser_fixture.h"

using namespace quib;
using namespace quib::parser_test;

namespace {

// Feeds small programs in the awk language to run_translation and compares the instruction
// listings that come back in an Outcome: main for the pattern items, begin and end for those
// sections. Whole listings are compared in nearly every case, so a change in instruction order,
// label numbering or the choice of a temporary or slot shows up as a text difference. The second
// argument names the labels that appear as their own lines; jumps to other labels still show as
// GOTO. Each program numbers its labels, temporaries and slots from 0, so expected numbers depend
// on what comes earlier in the same program.
class Translation : public ParserTest {};

TEST_F(Translation, WorkedExampleComesOutInstructionForInstruction) {
  // The comparison takes label number 0 before the item takes its own, hence AWK 1. In items
  // without a pattern, as in most tests below, the item's number is 0.
  Outcome o = run_translation("NR > 1 { s += $2 }", {{"RLS", 0}, {"RLX", 0}, {"AWK", 1}});
  ASSERT_EQ(o.status, kTranslated) << o.out << o.err;
  // A GOTO after a comparison jumps when the comparison held. With NR = 1, GT fails, @t0 becomes
  // 0, EQ holds and the jump to AWK 1 skips the action. With NR = 2, RLS sets @t0 to 1 and control
  // falls through to the sum.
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

// The item's own test (EQ against 0, GOTO "AWK") is left out of the
// expected texts below; `body` is what follows it.
std::string action_of(const Outcome& o) {
  // Fits only programs whose first item has no pattern, since a pattern with labels of its own
  // would push the item's number past 0.
  const std::string lead = "GOTO \"AWK\" 0\n";
  size_t at = o.main.find(lead);
  // When the lead is absent the whole listing is returned, so a failed comparison prints
  // everything that was translated.
  return at == std::string::npos ? o.main : o.main.substr(at + lead.size());
}

TEST_F(Translation, TruthValuesGoThroughTheConditionFlag) {
  Outcome o = run_translation("{ x = !a && b || c }", {{"NTS", 1},
                                                       {"NTX", 1},
                                                       {"ANF", 2},
                                                       {"ANS", 2},
                                                       {"ORF", 3},
                                                       {"ORS", 3},
                                                       {"ORG", 3},
                                                       {"ORX", 3}});
  ASSERT_EQ(o.status, kTranslated) << o.out << o.err;
  // Both operands of && jump to the same ANF label, so a false !a skips the test of b. For ||, a
  // true left side takes the second, unconditional GOTO to ORS and skips c. The && result needs
  // @t1 because @t0 still holds !a; by the time || needs a result, @t0 is free again.
  EXPECT_EQ(action_of(o),
            "EQ V(a), zero_value\n"
            "GOTO \"NTS\" 1\n"
            "ASSIGN @t0, zero_value\n"
            "GOTO \"NTX\" 1\n"
            "NTS 1:\n"
            "ASSIGN @t0, one_value\n"
            "NTX 1:\n"
            "EQ V(@t0), zero_value\n"
            "GOTO \"ANF\" 2\n"
            "EQ V(b), zero_value\n"
            "GOTO \"ANF\" 2\n"
            "ASSIGN @t1, one_value\n"
            "GOTO \"ANS\" 2\n"
            "ANF 2:\n"
            "ASSIGN @t1, zero_value\n"
            "ANS 2:\n"
            "EQ V(@t1), zero_value\n"
            "GOTO \"ORF\" 3\n"
            "GOTO \"ORS\" 3\n"
            "ORF 3:\n"
            "EQ V(c), zero_value\n"
            "GOTO \"ORG\" 3\n"
            "ORS 3:\n"
            "ASSIGN @t0, one_value\n"
            "GOTO \"ORX\" 3\n"
            "ORG 3:\n"
            "ASSIGN @t0, zero_value\n"
            "ORX 3:\n"
            "COPY V(x), V(@t0)\n"
            "HALT\n");
}

TEST_F(Translation, MatchOperandsAndRecordTests) {
  // A literal alone tests the current record; after ~ or !~ it is an operand.
  Outcome o = run_translation("/b/ { x = $1 !~ /a/ }",
                              {{"PTS", 0}, {"PTF", 0}, {"AWK", 1}, {"MTS", 2}, {"MTF", 2}});
  ASSERT_EQ(o.status, kTranslated) << o.out << o.err;
  // The lone /b/ binds the record to slot 0 and matches that alias. The arms of !~ are swapped:
  // falling through without a match assigns 1, and MTS assigns 0. Numbers run pattern 0, item 1,
  // match 2, in the order the constructs are reached.
  EXPECT_EQ(o.main,
            "ELEMENT $$$$, zero_value\n"
            "POP slot 0\n"
            "MATCHOP alias 0, \"b\"\n"
            "GOTO \"PTS\" 0\n"
            "ASSIGN @t0, zero_value\n"
            "GOTO \"PTF\" 0\n"
            "PTS 0:\n"
            "ASSIGN @t0, one_value\n"
            "PTF 0:\n"
            "EQ V(@t0), zero_value\n"
            "GOTO \"AWK\" 1\n"
            "ELEMENT $$$$, \"1.000000\"\n"
            "POP slot 1\n"
            "MATCHOP alias 1, \"a\"\n"
            "GOTO \"MTS\" 2\n"
            "ASSIGN @t0, one_value\n"
            "GOTO \"MTF\" 2\n"
            "MTS 2:\n"
            "ASSIGN @t0, zero_value\n"
            "MTF 2:\n"
            "COPY V(x), V(@t0)\n"
            "AWK 1:\n"
            "HALT\n");
}

TEST_F(Translation, CallsKeepArgumentTemporariesUntilTheCall) {
  Outcome o = run_translation("{ n = sub(/a/, (x y), z) }");
  ASSERT_EQ(o.status, kTranslated) << o.out << o.err;
  // The marker goes first, below the arguments. The joined (x y) sits in @t0, which stays reserved
  // until the CALL, so the result has to go to @t1.
  EXPECT_EQ(action_of(o),
            "PUSH marker\n"
            "PUSH \"a\"\n"
            "ASSIGN @t0, V(x)\n"
            "CONCAT V(@t0), V(y)\n"
            "PUSH V(@t0)\n"
            "PUSH V(z)\n"
            "CALL sub\n"
            "ASSIGN @t1, V(@@RV@@)\n"
            "COPY V(n), V(@t1)\n"
            "HALT\n");
  Outcome none = run_translation("{ n = length() }");
  // With no arguments nothing holds a temporary, so the result lands in @t0.
  EXPECT_EQ(action_of(none),
            "PUSH marker\n"
            "CALL length\n"
            "ASSIGN @t0, V(@@RV@@)\n"
            "COPY V(n), V(@t0)\n"
            "HALT\n");
}

TEST_F(Translation, TemporariesAreReusedAsSoonAsTheirValueIsConsumed) {
  // A chain of additions accumulates in one temporary, because the left operand is already one and
  // is updated in place.
  EXPECT_EQ(action_of(run_translation("{ x = a + b + c + d }")),
            "ASSIGN @t0, V(a)\nADD V(@t0), V(b)\nADD V(@t0), V(c)\nADD V(@t0), V(d)\n"
            "COPY V(x), V(@t0)\nHALT\n");
  // Concatenation differs from addition: each step copies its left operand into a fresh temporary,
  // so the second join moves from @t0 to @t1.
  EXPECT_EQ(action_of(run_translation("{ x = a b c }")),
            "ASSIGN @t0, V(a)\nCONCAT V(@t0), V(b)\nASSIGN @t1, V(@t0)\nCONCAT V(@t1), V(c)\n"
            "COPY V(x), V(@t1)\nHALT\n");
  // An assignment yields its target, not a temporary, so x is copied from y.
  EXPECT_EQ(action_of(run_translation("{ x = y = 3 }")),
            "COPY V(y), \"3.000000\"\nCOPY V(x), V(y)\nHALT\n");
  // Three bindings are live here: $1 as the subscript in slot 0, the element in slot 1 and $2 in
  // slot 2.
  EXPECT_EQ(action_of(run_translation("{ x = a[$1] + $2 }")),
            "ELEMENT $$$$, \"1.000000\"\nPOP slot 0\nELEMENT a, alias 0\nPOP slot 1\n"
            "ELEMENT $$$$, \"2.000000\"\nPOP slot 2\nASSIGN @t0, alias 1\nADD V(@t0), alias 2\n"
            "COPY V(x), V(@t0)\nHALT\n");
  // The subscript is built in @t0 as i, separator, j. Once ELEMENT has used it, @t0 is taken again
  // for the old value of the postfix ++. The prefix form subtracts first and copies the new value
  // afterwards.
  EXPECT_EQ(action_of(run_translation("{ a[i, j]++; --k }")),
            "ASSIGN @t0, V(i)\nCONCAT V(@t0), subspec_value\nCONCAT V(@t0), V(j)\n"
            "ELEMENT a, V(@t0)\nPOP slot 0\nASSIGN @t0, alias 0\nADD alias 0, one_value\n"
            "SUB V(k), one_value\nASSIGN @t0, V(k)\nHALT\n");
  // Each statement binds both $1 and a[i], 200 bindings in all, and needs temporaries besides.
  // Only the status is checked: a long action must not run out of either.
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "x += $1 a[i] ; ";
  EXPECT_EQ(run_translation("{ " + hundred + "}").status, kTranslated);
}

TEST_F(Translation, ConstantsCarryTheirTextAndNumber) {
  Outcome o = run_translation("{ x = \"a\\tb\\q\" 0xFFFF 0x10 \"12\" }");
  ASSERT_EQ(o.status, kTranslated) << o.out << o.err;
  // The unknown escape \q keeps just its letter. 0xFFFF reads as a signed 16-bit number, 65535 -
  // 65536 = -1, while 0x10 stays 16. The prefix ends before "12" is joined, so that operand is not
  // compared.
  EXPECT_THAT(action_of(o), ::testing::StartsWith("ASSIGN @t0, \"a\tbq\"\n"
                                                  "CONCAT V(@t0), \"-1.000000\"\n"
                                                  "ASSIGN @t1, V(@t0)\n"
                                                  "CONCAT V(@t1), \"16.000000\"\n"));
}

TEST_F(Translation, LoopsLayOutTheirLabels) {
  Outcome w = run_translation("{ while (i < 3) { i++; continue } }",
                              {{"TST", 1}, {"TFL", 1}, {"RLS", 2}, {"RLX", 2}});
  // The first GOTO to TST is the continue, the second the loop's own closing jump. The comparison
  // is turned into a 0 or 1 in @t0 before it is tested.
  EXPECT_EQ(action_of(w),
            "TST 1:\n"
            "LT V(i), \"3.000000\"\n"
            "GOTO \"RLS\" 2\n"
            "ASSIGN @t0, zero_value\n"
            "GOTO \"RLX\" 2\n"
            "RLS 2:\n"
            "ASSIGN @t0, one_value\n"
            "RLX 2:\n"
            "EQ V(@t0), zero_value\n"
            "GOTO \"TFL\" 1\n"
            "ASSIGN @t0, V(i)\n"
            "ADD V(i), one_value\n"
            "GOTO \"TST\" 1\n"
            "GOTO \"TST\" 1\n"
            "TFL 1:\n"
            "HALT\n");
  Outcome f = run_translation("{ for (i = 0; i; i++) break }",
                              {{"TST", 1}, {"TFL", 1}, {"FRI", 1}, {"FRB", 1}});
  // The increment precedes the body in the source and also in the listing, so a true condition
  // jumps over it to FRB and the body's end jumps back to FRI. A plain variable as condition is
  // tested directly, without a temporary.
  EXPECT_EQ(action_of(f),
            "COPY V(i), \"0.000000\"\n"
            "TST 1:\n"
            "EQ V(i), zero_value\n"
            "GOTO \"TFL\" 1\n"
            "GOTO \"FRB\" 1\n"
            "FRI 1:\n"
            "ASSIGN @t0, V(i)\n"
            "ADD V(i), one_value\n"
            "GOTO \"TST\" 1\n"
            "FRB 1:\n"
            "GOTO \"TFL\" 1\n"
            "GOTO \"FRI\" 1\n"
            "TFL 1:\n"
            "HALT\n");
  Outcome in =
      run_translation("{ for (k in a) if (k in b) next; else exit }",
                      {{"LNX", 1}, {"LAX", 1}, {"LBD", 1}, {"TST", 2}, {"TFL", 2}, {"IFX", 2}});
  // The first key jumps over NEXTKEY straight to the body at LBD. The GOTO after FIRSTKEY, NEXTKEY
  // or MEMBER is taken when there is no key or no such element, which is why the if's true arm
  // follows it directly.
  EXPECT_EQ(action_of(in),
            "FIRSTKEY k, a\n"
            "GOTO \"LAX\" 1\n"
            "GOTO \"LBD\" 1\n"
            "LNX 1:\n"
            "NEXTKEY k, a\n"
            "GOTO \"LAX\" 1\n"
            "LBD 1:\n"
            "TST 2:\n"
            "MEMBER V(k), b\n"
            "GOTO \"TFL\" 2\n"
            "NEXT\n"
            "GOTO \"IFX\" 2\n"
            "TFL 2:\n"
            "EXIT\n"
            "IFX 2:\n"
            "GOTO \"LNX\" 1\n"
            "LAX 1:\n"
            "HALT\n");
}

TEST_F(Translation, PrintAndPrintfWithRedirection) {
  Outcome o = run_translation("{ print > \"f\" n; printf \"%d\" x, a b > $1 }");
  ASSERT_EQ(o.status, kTranslated) << o.out << o.err;
  // A bare print pushes the record. The target is a full expression, here "f" joined with n,
  // pushed after the arguments and followed by the redirect mark. The printf starts again at @t0
  // but goes on to slot 1.
  EXPECT_EQ(action_of(o),
            "PUSH marker\n"
            "ELEMENT $$$$, zero_value\n"
            "POP slot 0\n"
            "PUSH alias 0\n"
            "ASSIGN @t0, \"f\"\n"
            "CONCAT V(@t0), V(n)\n"
            "PUSH V(@t0)\n"
            "PUSH redirect\n"
            "CALL print\n"
            "PUSH marker\n"
            "ASSIGN @t0, \"%d\"\n"
            "CONCAT V(@t0), V(x)\n"
            "PUSH V(@t0)\n"
            "ASSIGN @t1, V(a)\n"
            "CONCAT V(@t1), V(b)\n"
            "PUSH V(@t1)\n"
            "ELEMENT $$$$, \"1.000000\"\n"
            "POP slot 1\n"
            "PUSH alias 1\n"
            "PUSH redirect\n"
            "CALL printf\n"
            "HALT\n");
}

TEST_F(Translation, SectionsAndRanges) {
  Outcome o = run_translation("BEGIN { x = 1 } END { x = 2 } BEGIN { x = 3 }");
  ASSERT_EQ(o.status, kTranslated) << o.out << o.err;
  EXPECT_EQ(o.main, "HALT\n");
  // Item numbers run on across sections in source order: 0 for the first BEGIN, 1 for END, 2 for
  // the second BEGIN, whose statement is the one expected in this list.
  EXPECT_EQ(o.begin,
            "ASSIGN @t0, one_value\nEQ V(@t0), zero_value\nGOTO \"AWK\" 2\n"
            "COPY V(x), \"3.000000\"\nHALT\n");
  EXPECT_EQ(o.end,
            "ASSIGN @t0, one_value\nEQ V(@t0), zero_value\nGOTO \"AWK\" 1\n"
            "COPY V(x), \"2.000000\"\nHALT\n");
  Outcome r = run_translation(
      "a, b { x }", {{"RNS", 0}, {"RNZ", 0}, {"RNT", 0}, {"RTA", 0}, {"RTB", 0}, {"AWK", 0}});
  // The end pattern is tested at RNT, after the action, so a record that matches both a and b
  // still gets the action. Its truth is kept in range_state_value across the getline, and 0 there
  // leads back to the action at RNS. The bare x leaves no instruction between RNS and the jump to
  // RNT.
  EXPECT_EQ(r.main,
            "GOTO \"RNZ\" 0\n"
            "RNT 0:\n"
            "EQ V(b), zero_value\n"
            "GOTO \"RTA\" 0\n"
            "COPY range_state_value, one_value\n"
            "GOTO \"RTB\" 0\n"
            "RTA 0:\n"
            "COPY range_state_value, zero_value\n"
            "RTB 0:\n"
            "PUSH marker\n"
            "CALL getline\n"
            "EQ V(@@RV@@), zero_value\n"
            "GOTO \"AWK\" 0\n"
            "EQ range_state_value, zero_value\n"
            "GOTO \"RNS\" 0\n"
            "GOTO \"AWK\" 0\n"
            "RNZ 0:\n"
            "EQ V(a), zero_value\n"
            "GOTO \"AWK\" 0\n"
            "GOTO \"RNS\" 0\n"
            "RNS 0:\n"
            "GOTO \"RNT\" 0\n"
            "AWK 0:\n"
            "HALT\n");
}

TEST_F(Translation, TextEndingInsideAConstructKeepsWhatWasTranslated) {
  Outcome o = run_translation("{ x = 1; while (y) { z = 2");
  ASSERT_EQ(o.status, kTranslated) << o.out << o.err;
  EXPECT_THAT(o.main, ::testing::HasSubstr("COPY V(x), \"1.000000\"\n"));
  // The jump out of the while is present although its closing brace never came.
  EXPECT_THAT(o.main, ::testing::HasSubstr("GOTO \"TFL\" 1\n"));
}

}  // namespace
