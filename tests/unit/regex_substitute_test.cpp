// sub, gsub and match driven through the built-in call protocol.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "exec/eval_stack.h"
#include "regex/regex.h"
#include "regex/substitute.h"
#include "runtime/array.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

using namespace quib;

namespace {

// Each test pushes a marker and operand references onto the evaluation stack, runs one built-in,
// and reads the text it leaves in the result value. Setup runs init_runtime, binds the result
// symbol and leaves one entry beneath the calls to come. The call() helper also checks the stack
// depth, so a test of results is a test of stack balance too. Patterns go in compiled, or as plain
// text where string patterns are tested. A table drives sub and gsub over the same targets; later
// tests cover the record as default target, anchors, long results, operands without text and wrong
// argument counts.
class RegexSubstitute : public ::testing::Test {
 protected:
  void SetUp() override {
    init_runtime(30720);
    rv_symbol = lookup_symbol("@@RV@@");  // the driver's step after init_runtime
    // Something below the call's marker that the call must not take.
    push_entry(ref_of(text("below")));
  }

  static Value* text(const std::string& s) {
    Value* v = new_value();
    store_text(v, s.c_str(), s.size());
    return v;
  }
  // A pattern as a regular-expression literal gives it: compiled.
  static Value* literal(const char* pattern) {
    const char* form = compile_regex(pattern);
    EXPECT_NE(form, nullptr);
    // The expectation above does not stop the helper, so a pattern that fails to compile goes on
    // as an empty form, not a null pointer.
    return text(form ? form : "");
  }

  // Runs one built-in call and returns the text it left in @@RV@@.
  static std::string call(void (*builtin)(), std::initializer_list<Value*> args) {
    // Taken before the marker is pushed, so the built-in must remove the marker as well as the
    // operands.
    int depth = eval_depth;
    push_entry(kArgumentMarker);
    for (Value* v : args) push_entry(ref_of(v));
    builtin();
    EXPECT_EQ(eval_depth, depth) << "the call must restore the stack depth";
    // Copied into a std::string here, so a later call that rewrites @@RV@@ cannot change a result
    // already returned.
    return text_of(rv_value());
  }

  static Value* record() { return array_element(field_array, zero_value); }
  static std::string variable(const char* name) {
    return text_of(symbol_value(lookup_symbol(name)));
  }
};

struct SubstituteCase {
  const char* pattern;
  const char* replacement;
  const char* target;
  const char* after_sub;
  const char* after_gsub;
};

const SubstituteCase kCases[] = {
    {"o", "0", "foo", "f0o", "f00"},
    {"x", "y", "abc", "abc", "abc"},
    {"b", "[&]", "abc", "a[&]c", "a[&]c"},  // "&" is not special
    {"b", "\\1\\", "abc", "a\\1\\c", "a\\1\\c"},
    {"x*", "Y", "abc", "Yabc", "YaYbYc"},   // empty matches: one per character
    {"x*", "-", "axxb", "-axxb", "-a--b"},  // the next attempt starts where a match ended
    {"^a", "X", "  abc", "Xbc", "Xbc"},     // the skipped blanks go with the match
    {"^", "X", "abc", "Xabc", "Xabc"},
    {"$", "X", "abc ", "abcX", "abcX"},
    {"ab", "X", "ababa", "Xaba", "XXa"},
    {"[0-9]+", "#", "a12b345", "a#b345", "a#b#"},
    {"a", "", "banana", "bnana", "bnn"},
    {"a*", "X", "aaa", "X", "X"},  // a match that ends at the end ends the scan
    {"x", "y", "", "", ""},
    {"", "Y", "ab", "Yab", "YaYb"},
    // Results as long as the target, made where the result is stored: over
    // 16 bytes (the last block overlapping the one before) and over 64.
    {"ab", "XY", "cabab", "cXYab", "cXYXY"},
    {"a", "b", "banana banana bananas", "bbnana banana bananas", "bbnbnb bbnbnb bbnbnbs"},
    {"n", "N", "nanananananananananananananananananananananananananananananananananana",
     "Nanananananananananananananananananananananananananananananananananana",
     "NaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNaNa"},
    {"a", "a", "aXa", "aXa", "aXa"},
};

TEST_F(RegexSubstitute, SubAndGsubReturnTheNewTextAndKeepTheTarget) {
  for (const SubstituteCase& c : kCases) {
    // Both calls share one target, so a sub that changed it would also spoil the gsub result.
    Value* target = text(c.target);
    EXPECT_EQ(call(builtin_sub, {literal(c.pattern), text(c.replacement), target}), c.after_sub)
        << "sub /" << c.pattern << "/ on '" << c.target << "'";
    EXPECT_EQ(call(builtin_gsub, {literal(c.pattern), text(c.replacement), target}), c.after_gsub)
        << "gsub /" << c.pattern << "/ on '" << c.target << "'";
    EXPECT_STREQ(text_of(target), c.target);
  }
}

TEST_F(RegexSubstitute, TwoArgumentFormsWorkOnTheRecord) {
  store_text(record(), "foo");
  EXPECT_EQ(call(builtin_sub, {literal("o"), text("0")}), "f0o");
  EXPECT_EQ(call(builtin_gsub, {literal("o"), text("0")}), "f00");
  EXPECT_STREQ(text_of(record()), "foo");
  store_text(record(), "");
  EXPECT_EQ(call(builtin_gsub, {literal("o"), text("0")}), "");
}

TEST_F(RegexSubstitute, StartAnchorHoldsAtTheStartOfEachTarget) {
  Value* pattern = literal("^a");
  EXPECT_EQ(call(builtin_sub, {pattern, text("X"), text("abc")}), "Xbc");
  EXPECT_EQ(call(builtin_sub, {pattern, text("X"), text("aaa")}), "Xaa");
  // After the first "a" is replaced the scan goes on inside the same target, where "^" must not
  // hold again; otherwise this would give "XXX".
  EXPECT_EQ(call(builtin_gsub, {pattern, text("X"), text("aaa")}), "Xaa");
  // And the matcher is left with no subject start for the next search.
  EXPECT_EQ(search_regex("ba", text_of(pattern)), 0);
  EXPECT_EQ(search_regex("ab", text_of(pattern)), 1);
}

TEST_F(RegexSubstitute, StringPatternMatchesAsPlainText) {
  // Uncompiled, "." matches only itself, so "abc" stays and "a.c" is replaced.
  EXPECT_EQ(call(builtin_gsub, {text("a.c"), text("X"), text("abc a.c")}), "abc X");
  EXPECT_EQ(call(builtin_sub, {text("caf\xE9"), text("cafe"), text("un caf\xE9")}), "un cafe");
}

TEST_F(RegexSubstitute, ResultsAreNotLimitedTo511Characters) {
  std::string target(300, 'a');
  std::string result = call(builtin_gsub, {literal("a"), text("bbbb"), text(target)});
  // 300 matches of four characters each make 1200, well past 511.
  EXPECT_EQ(result, std::string(1200, 'b'));
}

TEST_F(RegexSubstitute, SubSetsOnlyTheTextOfTheResult) {
  // A number set beforehand shows whether sub touches it; match, by contrast, sets both number and
  // text.
  rv_value()->number = 7;
  call(builtin_sub, {literal("o"), text("0"), text("foo")});
  EXPECT_EQ(rv_value()->number, 7);
}

TEST_F(RegexSubstitute, ValueWithoutTextReadsAsEmpty) {
  Value* none = new_value();
  EXPECT_EQ(call(builtin_sub, {literal("x"), none, text("axb")}), "ab");
  EXPECT_EQ(call(builtin_sub, {literal("x"), text("y"), none}), "");
}

TEST_F(RegexSubstitute, MatchSetsRstartRlengthAndTheResult) {
  struct MatchCase {
    const char* text;
    const char* pattern;
    const char* start;  // RSTART and the result
    const char* length;
  };
  // For "  abc" the match counts from the skipped blanks: start 1, length 3. An empty match has
  // length 0 but start 1, so only the start tells it from a failed one.
  const MatchCase cases[] = {
      {"foobar", "ob", "3.000000", "2.000000"}, {"foo", "x", "0.000000", "0.000000"},
      {"", "x", "0.000000", "0.000000"},        {"  abc", "^a", "1.000000", "3.000000"},
      {"abc", "x*", "1.000000", "0.000000"},    {"aXbXXc", "X+c", "4.000000", "3.000000"},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(call(builtin_match, {text(c.text), literal(c.pattern)}), c.start) << c.text;
    EXPECT_EQ(variable("RSTART"), c.start) << c.text;
    EXPECT_EQ(variable("RLENGTH"), c.length) << c.text;
    EXPECT_EQ(rv_value()->number, std::stof(c.start));
  }
}

TEST_F(RegexSubstitute, WrongArgumentCountsStillRestoreTheStack) {
  store_text(record(), "axa");
  EXPECT_EQ(call(builtin_sub, {literal("x")}), "aa");  // missing replacement: empty
  EXPECT_EQ(call(builtin_gsub, {literal("a"), text("b"), text("aa"), text("extra")}), "bb");
  EXPECT_EQ(call(builtin_match, {text("abc"), literal("c"), text("extra")}), "3.000000");
  EXPECT_EQ(call(builtin_match, {}), "0.000000");
}

}  // namespace
