// Translation errors: each ends the run with status 2 before anything
// runs, and programs just inside each limit translate.
#include "parser_fixture.h"

using namespace quib;
using namespace quib::parser_test;

namespace {

// Most tests go through run_translation, which translates in a forked child, so an error that
// exits ends only that child and no translation inherits symbols, labels or slots from another. A
// text read to its end gives kTranslated (99), which cannot be confused with the error status 2.
class Checks : public ParserTest {};

// `message` is the complete expected error output, newline included. Both members are bare
// pointers, so the strings must outlive the check.
struct Refused {
  const char* text;
  const char* message;
};

// Standard output must stay empty, which tells these errors from syntax errors, whose message goes
// there. EXPECT rather than ASSERT lets the remaining rows of a table run after a mismatch.
void expect_refused(const Refused& c) {
  Outcome o = run_translation(c.text);
  EXPECT_EQ(o.status, 2) << c.text;
  EXPECT_EQ(o.err, c.message) << c.text;
  EXPECT_EQ(o.out, "") << c.text;
}

TEST_F(Checks, FaultsFoundByTheActionsEndTheRun) {
  // The `continue` comes after its loop has ended, and the blank in `x (y)` still makes a call,
  // not a concatenation. Calling a name already used as an array gets a message of its own.
  const Refused cases[] = {
      {"{ break }", "AWKYAC14E Break statement out of context\n"},
      {"{ while (x) y++; continue }", "AWKYAC15E continue statement out of context\n"},
      {"{ f(1) }", "AWKRUN05E invalid function call\n"},
      {"{ print x (y) }", "AWKRUN05E invalid function call\n"},
      {"{ a[1] = 1; a(1) }", "AWKRUN04E call made to undefined function name \n"},
  };
  for (const Refused& c : cases) expect_refused(c);
}

TEST_F(Checks, BuiltInsAcceptOnlyTheirArgumentCounts) {
  // Three faults are kept apart: a wrong count (20), the bare name without parentheses (21), even
  // as a for-in variable, and a subscript on the name (22).
  const Refused cases[] = {
      {"{ n = length(a, b) }", "AWKYAC20E wrong number of arguments in call of 'length'\n"},
      {"{ n = split(s) }", "AWKYAC20E wrong number of arguments in call of 'split'\n"},
      {"{ n = split(s, a, b, c) }", "AWKYAC20E wrong number of arguments in call of 'split'\n"},
      {"{ n = sin() }", "AWKYAC20E wrong number of arguments in call of 'sin'\n"},
      {"{ n = int(1, 2) }", "AWKYAC20E wrong number of arguments in call of 'int'\n"},
      {"{ n = index(s) }", "AWKYAC20E wrong number of arguments in call of 'index'\n"},
      {"{ n = substr(s) }", "AWKYAC20E wrong number of arguments in call of 'substr'\n"},
      {"{ n = getline(x) }", "AWKYAC20E wrong number of arguments in call of 'getline'\n"},
      {"{ n = system(a, b) }", "AWKYAC20E wrong number of arguments in call of 'system'\n"},
      {"{ n = gsub(/a/) }", "AWKYAC20E wrong number of arguments in call of 'gsub'\n"},
      {"{ n = match(s, /a/, x) }", "AWKYAC20E wrong number of arguments in call of 'match'\n"},
      {"{ n = length }", "AWKYAC21E built-in function 'length' used without an argument list\n"},
      {"{ print length }", "AWKYAC21E built-in function 'length' used without an argument list\n"},
      {"{ for (index in a) n++ }",
       "AWKYAC21E built-in function 'index' used without an argument list\n"},
      {"{ substr[1] = 2 }", "AWKYAC22E built-in function 'substr' used as an array\n"},
  };
  for (const Refused& c : cases) expect_refused(c);
  // Where a count may vary, both ends are tried, such as split with two and three arguments or
  // system with none and one. The nested call at the end needs the arguments of each call counted
  // separately.
  const char* accepted[] = {
      "{ n = length() + length($1) + split(s, a) + split(s, a, \":\") + cos(1) + exp(1) }",
      "{ n = log(1) + sin(1) + int(1) + index(s, t) + substr(s, 1) + substr(s, 1, 2) }",
      "{ n = getline() + system() + system(\"x\") + sub(/a/, b) + sub(/a/, b, c) }",
      "{ n = gsub(/a/, b) + gsub(/a/, b, c) + match(s, /a/) + length(substr(s, index(s, t))) }",
  };
  for (const char* text : accepted) EXPECT_EQ(run_translation(text).status, kTranslated) << text;
}

TEST_F(Checks, ANameUsedAsVariableAndArrayNeverMixesRecordKinds) {
  // Earlier instructions keep the variable's VALUE; the SYMBOL, now an
  // array, no longer points at it, and the name as a value is that VALUE.
  Outcome o = run_translation("{ x = 1; x[1] = 2; n = split($0, x); print x }");
  ASSERT_EQ(o.status, kTranslated) << o.out << o.err;
  EXPECT_THAT(o.main, ::testing::HasSubstr("COPY V(x), \"1.000000\"\nELEMENT x, \"1.000000\"\n"));
  // `x[1]` has already taken slot 0, so `$0` is bound to slot 1.
  EXPECT_THAT(o.main, ::testing::HasSubstr("POP slot 1\nPUSH alias 1\nPUSH V(x)\nCALL split\n"));
  EXPECT_THAT(o.main, ::testing::HasSubstr("PUSH marker\nPUSH V(x)\nCALL print\n"));

  // An array first: its name yields a VALUE owned by the array, not null.
  ParserFeed::translate("{ a[1] = 1; n = split($0, a) }");
  // This translation runs in the test's own process because the symbol is inspected afterwards; a
  // child's symbol table would be gone.
  Symbol* a = lookup_symbol("a");
  EXPECT_EQ(a->kind, kKindArray);
  EXPECT_EQ(a->target, 0);
  std::string listing = list_instructions(main_head);
  EXPECT_THAT(listing, ::testing::HasSubstr("PUSH V(a)\nCALL split\n"));
}

TEST_F(Checks, ArraysAndLoopVariablesThatCannotMix) {
  // The loop variable clash is tried in both orders, since either use may come first. `x in FS`
  // counts as array use although it has no subscript.
  const Refused cases[] = {
      {"{ for (k in a) n++; k[1] = 2 }",
       "AWKYAC24E 'k' is used both as a for-in loop variable and as an array\n"},
      {"{ k[1] = 2; for (k in a) n++ }",
       "AWKYAC24E 'k' is used both as a for-in loop variable and as an array\n"},
      {"{ NF[1] = 2 }", "AWKYAC25E built-in variable 'NF' used as an array\n"},
      {"{ if (x in FS) y }", "AWKYAC25E built-in variable 'FS' used as an array\n"},
  };
  for (const Refused& c : cases) expect_refused(c);
}

// Depth 2 gives `{ while (x) while (x) break y++ y++ }`. The `break` is the whole body of the
// innermost loop, so the increments follow all the loops.
std::string nested_loops(int depth) {
  std::string text = "{ ";
  for (int i = 0; i < depth; ++i) text += "while (x) ";
  text += "break";
  for (int i = 0; i < depth; ++i) text += " y++";
  return text + " }";
}

TEST_F(Checks, LoopsNestDeeperThanTwenty) {
  Outcome o = run_translation(nested_loops(24));
  ASSERT_EQ(o.status, kTranslated) << o.out << o.err;
  // The innermost loop has label number 24 (the item took 0); break leaves it.
  EXPECT_THAT(o.main, ::testing::HasSubstr("GOTO \"TFL\" 24\nGOTO \"TFL\" 24\nGOTO \"TST\" 24\n"));
  // The outer loops close one after another, 2 and then 1, and the ASSIGN belongs to the first
  // `y++` behind them.
  EXPECT_THAT(o.main, ::testing::HasSubstr("GOTO \"TST\" 2\nGOTO \"TST\" 1\nASSIGN"));
}

// 26 element references that all await their use at once: the 26th would
// overwrite the first one's binding slot.
std::string pending_elements(int count) {
  // A count of 2 gives `{ x = a[0] (a[1] (1)) }`: each element is the left side of a concatenation
  // and must wait until the parentheses to its right are evaluated.
  std::string text = "{ x = ";
  for (int i = 0; i < count; ++i) text += "a[" + std::to_string(i) + "] (";
  text += "1";
  for (int i = 0; i < count; ++i) text += ")";
  return text + " }";
}

TEST_F(Checks, MoreElementsAwaitingUseThanBindingSlotsAreRefused) {
  EXPECT_EQ(run_translation(pending_elements(25)).status, kTranslated);
  // The temporary string lives until the call returns, so its c_str() stays valid here; storing
  // the Refused in a variable first would leave the pointer dangling.
  expect_refused({pending_elements(26).c_str(),
                  "AWKYAC23E expression too complex, too many array elements awaiting use\n"});
  // Slots used up in turn rotate freely.
  std::string many = "{ ";
  // Each statement binds three elements, `$n`, `a[...]` and `$2`, so 40 statements make 120
  // bindings, far more than the 25 that can wait at once.
  for (int i = 0; i < 40; ++i) many += "x = a[$" + std::to_string(i % 9) + "] + $2; ";
  EXPECT_EQ(run_translation(many + "}").status, kTranslated);
}

TEST_F(Checks, FormatAndRedirectionTemporariesAreGivenBack) {
  std::string text = "{ ";
  // Both the format and the file name are concatenations that need temporaries. Kept past their
  // statement, they would pile up over the 60 rounds.
  for (int i = 0; i < 60; ++i) text += "printf \"%d\" \"\\n\", i > (\"out\" i); ";
  Outcome o = run_translation(text + "}");
  EXPECT_EQ(o.status, kTranslated) << o.err;
}

std::string print_of_concatenations(int count) {
  // A count of 2 gives `{ print (a0 b), (a1 b) }`; each argument is a concatenation, so its result
  // needs a temporary.
  std::string text = "{ print ";
  for (int i = 0; i < count; ++i) text += (i ? ", (a" : "(a") + std::to_string(i) + " b)";
  return text + " }";
}

TEST_F(Checks, PendingOperandsRunOut) {
  // The marker and 49 argument temporaries fill the pending-operand list.
  EXPECT_EQ(run_translation(print_of_concatenations(49)).status, kTranslated);
  // With the marker, 50 arguments need 51 entries, one more than the list holds.
  expect_refused({print_of_concatenations(50).c_str(), "AWKYAC10E Too many operands \n"});
}

// "{ x = 0; print x++, ... > ("o" "ut") }" or "printf F, x++, ...": every
// x++ leaves its value in a temporary of its own.
std::string output_of_increments(const std::string& head, int count, const std::string& tail) {
  std::string text = "{ x = 0; " + head;
  for (int i = 0; i < count; ++i) text += (i ? ", x++" : " x++");
  return text + tail + " }";
}

TEST_F(Checks, FormatsAndRedirectionTargetsAreNotPendingOperands) {
  // A format or a target held in a temporary takes no entry of the list:
  // the marker and 49 arguments still fit beside it.
  const char* redirected = " > (\"o\" \"ut\")";
  Outcome o = run_translation(output_of_increments("print", 49, redirected));
  EXPECT_EQ(o.status, kTranslated) << o.err;
  o = run_translation(output_of_increments("printf \"%s\" \"\\n\",", 49, ""));
  EXPECT_EQ(o.status, kTranslated) << o.err;
  o = run_translation(output_of_increments("printf \"%s\\n\",", 49, redirected));
  EXPECT_EQ(o.status, kTranslated) << o.err;
  // One argument more is refused: by the list, or by the temporaries where
  // the format's own temporary takes the fiftieth.
  expect_refused(
      {output_of_increments("print", 50, redirected).c_str(), "AWKYAC10E Too many operands \n"});
  expect_refused({output_of_increments("printf \"%s\\n\",", 50, "").c_str(),
                  "AWKYAC10E Too many operands \n"});
  expect_refused({output_of_increments("printf \"%s\" \"\\n\",", 50, "").c_str(),
                  "AWKYAC01E expression too complex, out of temp var\n"});
}

// The initial state, program, pattern, action_mark and "{" take five of the
// 150 entries and each "(" one more; the innermost expression and its ")"
// take two: 143 parentheses fill the stack exactly.
std::string nested_parentheses(int depth) {
  return "{ " + std::string(depth, '(') + "1" + std::string(depth, ')') + " }";
}

TEST_F(Checks, TheParseStackHoldsOneHundredFiftyEntries) {
  // 5 + 143 + 2 = 150 entries.
  EXPECT_EQ(run_translation(nested_parentheses(143)).status, kTranslated);
  // With 144 the `1` takes entry 150 and the `)` finds no room; with 145 the parentheses alone
  // reach 150, so the `1` is already refused. The overflow is reported as a syntax error on
  // standard output, which is why expect_refused does not fit here.
  Outcome o = run_translation(nested_parentheses(144));
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "Syntax error in token ')' in line 1\n");
  EXPECT_EQ(run_translation(nested_parentheses(145)).out, "Syntax error in token '1' in line 1\n");
}

TEST_F(Checks, LongTokensAreKeptWhole) {
  // The token feeder hands over the literal at full length, so a cut in the listing would have to
  // come from the parser or what it calls.
  std::string long_text(600, 'q');
  Outcome o = run_translation("{ x = \"" + long_text + "\" }");
  ASSERT_EQ(o.status, kTranslated) << o.err;
  EXPECT_THAT(o.main, ::testing::HasSubstr("COPY V(x), \"" + long_text + "\"\n"));
}

}  // namespace
