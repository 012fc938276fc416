// length, split, index, int, substr, the math functions and system.
#include <cstring>
#include <string>
#include <vector>

#include "builtins_fixture.h"
#include "runtime/array.h"

using namespace quib;
using quib::testing_support::BuiltinTest;

namespace {

class Functions : public BuiltinTest {
 protected:
  // The elements of an array in list order, and checks their keys 1, 2, ...
  static std::vector<std::string> elements_of(const Symbol* array) {
    std::vector<std::string> out;
    int n = 0;
    for (const Assoc* a = first_element(array); a; a = next_element(a)) {
      ++n;
      const Value* key = deref<Value>(a->key);
      EXPECT_EQ(key->number, static_cast<float>(n));
      EXPECT_EQ(std::string(text_of(key)), std::to_string(n) + ".000000");
      out.push_back(text_of(deref<Value>(a->value)));
    }
    return out;
  }
};

}  // namespace

TEST_F(Functions, LengthOfATextAndOfTheRecord) {
  call(builtin_length, {text("abc")});
  EXPECT_EQ(result_text(), "3.000000");
  call(builtin_length, {new_value()});
  EXPECT_EQ(result_number(), 0);
  store_text(array_element(field_array, zero_value), "hello world");
  call(builtin_length, {});
  EXPECT_EQ(result_number(), 11);
}

TEST_F(Functions, SplitCutsAtTheFirstCharacterOfTheSeparator) {
  struct Case {
    const char* text;
    const char* separator;  // null: the default FS
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a,b,,c", ",", {"a", "b", "", "c"}},
      {"  x  y ", nullptr, {"x", "y"}},
      {"", ",", {}},
      {" \t \n", nullptr, {}},
      {"a,", ",", {"a"}},            // a separator at the end makes no empty element
      {" a , b", ",", {"a ", "b"}},  // white space before a separator stays
      {",a", ",", {"", "a"}},
      {"a:b;c", ":;", {"a", "b;c"}},
      {"a b", "", {"a b"}},
  };
  // The VALUE the parser passes for an array name: its owner is the array.
  Symbol* array = install_symbol("parts", true);
  Value* holder = symbol_value(array);
  for (const Case& c : cases) {
    if (c.separator) {
      call(builtin_split, {text(c.text), holder, text(c.separator)});
    } else {
      call(builtin_split, {text(c.text), holder});
    }
    EXPECT_EQ(array->kind, kKindArray);
    EXPECT_EQ(elements_of(array), c.expected) << "split of '" << c.text << "'";
    EXPECT_EQ(result_number(), static_cast<float>(c.expected.size()));
  }
}

TEST_F(Functions, SplitReplacesTheOldElementsAndReadsNumbers) {
  Symbol* array = install_symbol("a", true);
  Value* holder = symbol_value(array);
  call(builtin_split, {text("p q r s"), holder});
  call(builtin_split, {text("12,x"), holder, text(",")});
  ASSERT_EQ(elements_of(array), (std::vector<std::string>{"12", "x"}));
  EXPECT_EQ(deref<Value>(first_element(array)->value)->number, 12);
  EXPECT_EQ(result_text(), "2.000000");
}

TEST_F(Functions, SplitElementsReadTheirNumbersAsScanNumberDoes) {
  const std::vector<std::string> texts = {
      "7",     "007",       "-3",    "+4",   "+.5", "5.",   ".",       "-",        "..5",
      "1.2.3", "99.5",      "1e3",   "0x1A", "-.",  "3.25", "1234567", "12345678", "0.0000001",
      "abc",   "9999999.5", "65536", "",     "-0",  "12a",  "1 5",     "+",        "-1234567.",
  };
  // Elements of every length class, split again and again: the later
  // splits take the parked elements of the ones before.
  Symbol* array = install_symbol("a", true);
  Value* holder = symbol_value(array);
  for (int round = 0; round < 3; ++round) {
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
      joined += texts[(i + round) % texts.size()] + ",";
    }
    call(builtin_split, {text(joined.c_str()), holder, text(",")});
    reclaim_retired_elements();
    size_t i = 0;
    for (const Assoc* a = first_element(array); a; a = next_element(a), ++i) {
      const std::string& t = texts[(i + round) % texts.size()];
      Value* expected = new_value();
      store_text(expected, t.c_str());
      scan_number(expected);
      const Value* got = deref<Value>(a->value);
      ASSERT_EQ(text_of(got), t);
      EXPECT_EQ(value_looks_numeric(got), value_looks_numeric(expected)) << t;
      EXPECT_EQ(std::memcmp(&got->number, &expected->number, sizeof(float)), 0) << t;
    }
    EXPECT_EQ(i, texts.size());
  }
}

TEST_F(Functions, SplitKeepsElementsLongerThan511Characters) {
  Symbol* array = install_symbol("a", true);
  std::string long_text(600, 'z');
  call(builtin_split, {text((long_text + ",b").c_str()), symbol_value(array), text(",")});
  EXPECT_EQ(elements_of(array), (std::vector<std::string>{long_text, "b"}));
}

TEST_F(Functions, IndexIsZeroBasedAndZeroForNoMatch) {
  struct Case {
    const char* s;
    const char* t;
    float expected;
  };
  const Case cases[] = {{"hello", "l", 2},
                        {"hello", "h", 0},
                        {"hello", "z", 0},
                        {"hello", "", 0},
                        {"abcabc", "ca", 2}};
  for (const Case& c : cases) {
    call(builtin_index, {text(c.s), text(c.t)});
    EXPECT_EQ(result_number(), c.expected) << c.s << " / " << c.t;
  }
}

TEST_F(Functions, IntWritesA16BitDecimalText) {
  struct Case {
    Value* x;
    const char* text;
    float number;
  };
  const Case cases[] = {{number(3.9f), "3", 3},        {number(-3.9f), "-3", -3},
                        {number(70000), "4464", 4464}, {number(32768), "-32768", -32768},
                        {text("abc"), "0.000000", 0},  {number(1e20f), "0", 0}};
  for (const Case& c : cases) {
    call(builtin_int, {c.x});
    EXPECT_EQ(result_text(), c.text);
    EXPECT_EQ(result_number(), c.number);
  }
}

TEST_F(Functions, Substr) {
  struct Case {
    std::vector<const char*> args;  // s, m and maybe n, as program texts
    const char* expected;
  };
  const Case cases[] = {
      {{"hello", "2"}, "ello"},
      {{"hello", "2", "3"}, "ell"},
      {{"hello", "2", "0"}, ""},
      {{"hello", "2", "-1"}, "ello"},
      {{"hello", "1", "100"}, "hello"},
      {{"hello", "2.9", "2.9"}, "el"},
      // A start below 1 counts as 1; one past the end gives the empty text.
      {{"hello", "0"}, "hello"},
      {{"hello", "0", "2"}, "he"},
      {{"hello", "-5", "3"}, "hel"},
      {{"hello", "6"}, ""},
      {{"hello", "10", "2"}, ""},
      // A non-numeric m or n gives s.
      {{"hello", "x"}, "hello"},
      {{"hello", "2", "y"}, "hello"},
  };
  for (const Case& c : cases) {
    push_entry(kArgumentMarker);
    for (const char* a : c.args) push_entry(ref_of(text(a)));
    builtin_substr();
    EXPECT_EQ(eval_depth, 0);
    EXPECT_EQ(result_text(), c.expected) << c.args[0] << " from " << c.args[1];
  }
}

TEST_F(Functions, SubstrReadsTheNumberOfANumericResult) {
  call(builtin_substr, {text("12345"), text("2"), text("2")});
  EXPECT_EQ(result_text(), "23");
  EXPECT_EQ(result_number(), 23);
  // A non-numeric m copies s whole, its missing text included.
  store_text(rv_value(), "old");
  call(builtin_substr, {new_value(), text("x")});
  EXPECT_FALSE(has_text(rv_value()));
}

TEST_F(Functions, MathFunctionsGiveZeroForNonNumericArguments) {
  call(builtin_cos, {number(0)});
  EXPECT_EQ(result_text(), "1.000000");
  call(builtin_exp, {number(1)});
  EXPECT_EQ(result_text(), "2.718282");
  call(builtin_log, {number(1)});
  EXPECT_EQ(result_text(), "0.000000");
  call(builtin_sin, {text("1.5707963")});
  EXPECT_EQ(result_text(), "1.000000");
  call(builtin_log, {text("abc")});
  EXPECT_EQ(result_text(), "0.000000");
}

TEST_F(Functions, SystemReturnsTheExitStatus) {
  call(builtin_system, {});
  EXPECT_EQ(result_number(), -1);
  call(builtin_system, {text("exit 3")});
  EXPECT_EQ(result_number(), 3);
#if defined(_WIN32)
  call(builtin_system, {text("rem")});
  EXPECT_EQ(result_text(), "0.000000");
  // An exit code that is 0 in its low 16 bits: never reported as success.
  call(builtin_system, {text("exit 65536")});
  EXPECT_EQ(result_number(), -1);
#else
  call(builtin_system, {text("true")});
  EXPECT_EQ(result_text(), "0.000000");
  // Killed by a signal: never reported as success.
  call(builtin_system, {text("kill -9 $$")});
  EXPECT_EQ(result_number(), 128 + 9);
#endif
}

TEST_F(Functions, SystemOutputComesAfterWhatWasPrintedBefore) {
  ::testing::internal::CaptureStdout();
  call(builtin_printf, {text("before\\n")});
  call(builtin_system, {text("echo command")});
  call(builtin_printf, {text("after\\n")});
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "before\ncommand\nafter\n");
}
