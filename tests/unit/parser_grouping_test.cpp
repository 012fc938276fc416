// The groupings that the precedence declarations and the LALR tables
// decide. Parentheses emit nothing, so a text and its explicitly grouped
// form must translate identically, and differently from the other grouping.
#include "parser_fixture.h"

using namespace quib;
using namespace quib::parser_test;

namespace {

// Feeds short program texts to run_translation and judges the parser by the instructions that come
// back. Equal main listings mean equal grouping, so accepted texts are compared in pairs, one of
// them spelled out with parentheses, braces or semicolons. Refused texts are judged by status 2
// and by the report, found in out for syntax errors and in err for the AWKRUN message.
class Grouping : public ParserTest {};

struct GroupingCase {
  const char* text;
  const char* same_as;
  // Has to give a different listing, so that the choice between the groupings shows in the code.
  // It may be another expression altogether: "(x = y) 1" has lost the second =.
  const char* not_as;
};

TEST_F(Grouping, TextsTranslateAsTheirGroupedForms) {
  // Read together, the rows give the order of binding. "a + b c" is a + (b c) and "7 b + c" is (7
  // b) + c, so concatenation binds tighter than +. || and && share one level and group from the
  // left: with a = 1, b = 0, c = 0 the first row is (1 || 0) && 0 = 0, where a || (b && c) would
  // be 1.
  const GroupingCase cases[] = {
      {"a || b && c", "(a || b) && c", "a || (b && c)"},
      {"a && b || c", "(a && b) || c", "a && (b || c)"},
      {"a < b < c", "(a < b) < c", "a < (b < c)"},
      {"a + b c", "a + (b c)", "(a + b) c"},
      // A name before "(" would be a call, so these begin with a constant.
      {"7 b + c", "(7 b) + c", "7 (b + c)"},
      {"7 b c", "(7 b) c", "7 (b c)"},
      {"a < b c", "a < (b c)", "(a < b) c"},
      {"a - b - c", "(a - b) - c", "a - (b - c)"},
      {"a * b % c", "a * (b % c)", "(a * b) % c"},
      {"a + b * c", "a + (b * c)", "(a + b) * c"},
      {"a < b + c", "a < (b + c)", "(a < b) + c"},
      {"a == b ~ /x/", "a == (b ~ /x/)", "(a == b) ~ /x/"},
      {"!a b", "(!a) b", "!(a b)"},
      {"!a + b", "(!a) + b", "!(a + b)"},
      {"$1 + 1", "($1) + 1", "$(1 + 1)"},
      {"$1 $2", "($1) ($2)", "$(1 $2)"},
      {"$i = 1", "$(i = 1)", "($i) = 1"},
      {"$i++", "$(i++)", "($i)++"},
      {"x = y = 1", "x = (y = 1)", "(x = y) 1"},
      {"7 b = 1", "7 (b = 1)", "(7 b) 1"},
      {"7 b++", "7 (b++)", "(7 b)++"},
      {"x = 1 + 2", "x = (1 + 2)", "(x = 1) + 2"},
      {"x = a && b", "x = (a && b)", "(x = a) && b"},
  };
  for (const GroupingCase& c : cases) {
    // Inside parentheses, so that no statement boundary falls in between.
    Outcome text = run_translation(std::string("{ (") + c.text + ") }");
    Outcome same = run_translation(std::string("{ (") + c.same_as + ") }");
    Outcome other = run_translation(std::string("{ (") + c.not_as + ") }");
    // Asserted before the listings are compared, because two refused texts could agree without
    // showing any grouping.
    ASSERT_EQ(text.status, kTranslated) << c.text << ": " << text.out << text.err;
    EXPECT_EQ(text.main, same.main) << c.text;
    EXPECT_NE(text.main, other.main) << c.text;
  }
}

TEST_F(Grouping, NameBeforeParenthesisIsACall) {
  Outcome o = run_translation("{ x (y) }");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "AWKRUN05E invalid function call\n");
  Outcome call = run_translation("{ n = length (y) }");
  EXPECT_EQ(call.main, run_translation("{ n = length(y) }").main);
}

TEST_F(Grouping, OnlyTheFirstListElementMayBeAConcatenation) {
  // c ends the list and is a statement of its own, which emits nothing.
  EXPECT_EQ(run_translation("{ print a, b c }").main, run_translation("{ print a, b; c }").main);
  EXPECT_NE(run_translation("{ print a, b c }").main, run_translation("{ print a, (b c) }").main);
  EXPECT_EQ(run_translation("{ print a b, c }").main, run_translation("{ print (a b), c }").main);
  // Inside a call a leftover name cannot become a statement of its own, so index(a, b c) is
  // refused, as a row further down shows, and a later argument needs the parentheses of the next
  // line.
  EXPECT_EQ(run_translation("{ n = index(a b, c) }").status, kTranslated);
  EXPECT_EQ(run_translation("{ n = index(a, (b c)) }").status, kTranslated);
  EXPECT_EQ(run_translation("{ n = a[i j, k l] }").main,
            run_translation("{ n = a[(i j), (k l)] }").main);
}

TEST_F(Grouping, ElseBelongsToTheNearestIf) {
  EXPECT_EQ(run_translation("{ if (x) if (y) a = 1; else b = 1 }").main,
            run_translation("{ if (x) { if (y) a = 1; else b = 1 } }").main);
  // Braces around the inner if hand the else to if (x): for x = 0 that form sets b = 1, while the
  // plain text does nothing.
  EXPECT_NE(run_translation("{ if (x) if (y) a = 1; else b = 1 }").main,
            run_translation("{ if (x) { if (y) a = 1 } else b = 1 }").main);
}

TEST_F(Grouping, InAfterForParenthesisNameSelectsTheForInLoop) {
  Outcome in = run_translation("{ for (k in a) n++ }");
  ASSERT_EQ(in.status, kTranslated) << in.out;
  EXPECT_THAT(in.main, ::testing::HasSubstr("GOTO \"AWK\" 0\nFIRSTKEY k, a\n"));
  Outcome loop = run_translation("{ for (k = 0; k < 3; k++) n++ }");
  ASSERT_EQ(loop.status, kTranslated) << loop.out;
  EXPECT_THAT(loop.main, ::testing::HasSubstr("GOTO \"AWK\" 0\nCOPY V(k), \"0.000000\"\n"));
}

// Texts that the grammar refuses, with the token the report names.
TEST_F(Grouping, RefusedTextsNameTheTokenWhereTheyFail) {
  const struct {
    const char* text;
    // Compared with the whole of out. The token is the one where parsing stopped: in "$1++" the ++
    // is still accepted and the report names the brace after it.
    const char* report;
  } cases[] = {
      {"{ $1++ }", "Syntax error in token '}' in line 1\n"},
      {"{ n = index(a, b c) }", "Syntax error in token 'c' in line 1\n"},
      {"{ print (a, b) }", "Syntax error in token ',' in line 1\n"},
      {"{ for (;;) x }", "Syntax error in token ';' in line 1\n"},
      {"{ }", "Syntax error in token '}' in line 1\n"},
      {"BEGIN { }", "Syntax error in token '}' in line 1\n"},
      {"{ ; }", "Syntax error in token ';' in line 1\n"},
      {"{ if (!(k in a)) x }", "Syntax error in token 'in' in line 1\n"},
      {"$1 > 0\nBEGIN { y }", "Syntax error in token 'BEGIN' in line 2\n"},
      {"{ x = 1 +\n2 }", "Syntax error '\\' required for continuation accross lines\n"},
      {"{ print a,\nb }", "Syntax error '\\' required for continuation accross lines\n"},
      {"/a/, /b/ { y }", "Syntax error in token '/' in line 1\n"},
  };
  for (const auto& c : cases) {
    Outcome o = run_translation(c.text);
    EXPECT_EQ(o.status, 2) << c.text;
    EXPECT_EQ(o.out, c.report) << c.text;
  }
}

TEST_F(Grouping, AssignmentsOnTwoLinesAreTwoStatements) {
  EXPECT_EQ(run_translation("{ x = 1\ny = 2 }").main, run_translation("{ x = 1; y = 2 }").main);
  // The C++ literal holds a backslash and a real newline. The pair joins the lines, where a bare
  // newline after + is refused.
  EXPECT_EQ(run_translation("{ x = 1 \\\n+ 2 }").main, run_translation("{ x = 1 + 2 }").main);
  EXPECT_EQ(run_translation("{ a b }").main, run_translation("{ a; b }").main);
  EXPECT_EQ(run_translation("{ print a\nprint b }").main,
            run_translation("{ print a; print b }").main);
}

}  // namespace
