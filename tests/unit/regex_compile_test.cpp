// compile_regex: the compiled bytes, the shared result block and the errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "regex/regex.h"
#include "runtime/heap.h"
#include "runtime/runtime.h"

using namespace quib;

namespace {

class RegexCompile : public ::testing::Test {
 protected:
  void SetUp() override { init_runtime(30720); }
};

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

std::string compiled(const std::string& pattern) {
  const char* form = compile_regex(pattern.c_str());
  return form ? std::string(form) : std::string("<null>");
}

void exhaust_heap() {
  for (size_t size = 4096; size > 0; size /= 2) {
    while (heap_alloc_text(size)) {
    }
  }
}

struct CompileCase {
  const char* pattern;
  std::string form;
};

const CompileCase kCases[] = {
    {"", ""},
    {"^$", bytes({1, 2})},
    {"a[^0-9]*$", bytes({97, 131, 6, 5, 48, 57, 4, 8, 2})},
    {"a+b?", bytes({225, 10, 226, 9})},
    {"[a-z]*", bytes({131, 5, 97, 122, 4, 8})},
    {".*", bytes({135, 8})},
    {"a|b", "a|b"},
    {"(ab){2}", "(ab){2}"},
    {"x^y$z", bytes({'x', 1, 'y', 2, 'z'})},
    // Escapes outside brackets.
    {"\\.", "."},
    {"\\.+", bytes({46 | 128, 10})},
    {"\\*", "*"},
    {"\\\\", "\\"},
    {"\\t", bytes({16, 9})},
    {"\\n", bytes({16, 10})},
    {"\\f", bytes({12})},
    {"\\r", bytes({13})},
    {"\\t*", bytes({16 | 128, 9, 8})},
    // Brackets.
    {"[]", bytes({3, 4})},
    {"[]a]", bytes({3, 4, 'a', ']'})},
    {"[a^b]", bytes({3, 'a', 6, 'b', 4})},
    {"[^-z]", bytes({3, 5, '^', 'z', 4})},
    {"[a-]]", bytes({3, 5, 'a', ']', 4})},
    {"[\\]\\-\\t]", bytes({3, ']', '-', 't', 4})},
    {"[]+", bytes({131, 4, 10})},
    // Bytes that would read as codes or as the closure mark are escaped.
    {"\xE9", bytes({16, 0xE9})},
    {"\xE9?", bytes({16 | 128, 0xE9, 9})},
    {"\x10", bytes({16, 16})},
    {"a\tb", bytes({'a', 16, 9, 'b'})},
    {"[\t\x05]", bytes({3, 16, 9, 16, 5, 4})},
    {"[\xE0-\xFF\xE9]", bytes({3, 5, 0xE0, 0xFF, 0xE9, 4})},
    // Patterns without an agreed meaning.
    {"*a", "*a"},  // nothing to repeat: a literal star
    {"**", bytes({'*' | 128, 8})},
    {"^*", bytes({1, '*'})},  // an anchor cannot be repeated
    {"$+", bytes({2, '+'})},
    {"a**", bytes({225, 8})},  // a doubled operator acts once
    {"a++", bytes({225, 10})},
    {"a+?", bytes({225, 8})},  // (a+)? is a*
    {"a?+", bytes({225, 8})},
    {"a\\", "a\\"},  // a trailing backslash stands for itself
};

TEST_F(RegexCompile, ProducesTheCompiledBytes) {
  for (const CompileCase& c : kCases) {
    EXPECT_EQ(compiled(c.pattern), c.form) << "pattern " << c.pattern;
  }
}

TEST_F(RegexCompile, NeverLongerThanTwiceThePattern) {
  // Every construct yields at most two bytes per pattern character, so even
  // a pattern of escaped bytes stays within the heap's reach.
  std::string pattern(300, '\t');
  EXPECT_EQ(compiled(pattern).size(), 600u);
}

TEST_F(RegexCompile, UnterminatedBracketIsReportedAndYieldsNull) {
  for (const char* pattern : {"[abc", "[", "[a-", "[a\\", "[a-]", "x[^"}) {
    ASSERT_STREQ(compile_regex("ok"), "ok");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(compile_regex(pattern), nullptr) << pattern;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "AWKCMP01E Syntax error 'SQUARE_BARCKET' unmatched in regular expression\n");
  }
}

TEST_F(RegexCompile, FailedCallLeavesTheResultBlockAsItWas) {
  const char* block = compile_regex("abc");
  ::testing::internal::CaptureStderr();
  compile_regex("[x");
  ::testing::internal::GetCapturedStderr();
  EXPECT_STREQ(block, "abc");
}

TEST_F(RegexCompile, ReusesOneResultBlock) {
  const char* first = compile_regex("a much longer pattern than the next");
  const char* second = compile_regex("ab");
  EXPECT_EQ(first, second);  // shrinking keeps the block in place
  compile_regex("^a.*b$");
  uint32_t in_use = heap_bytes_in_use();
  for (int i = 0; i < 1000; ++i) compile_regex(i % 2 ? "[a-z]+x" : "^a.*b$");
  EXPECT_EQ(heap_bytes_in_use(), in_use);
}

TEST_F(RegexCompile, FirstBlockOutOfMemoryIsFatal) {
  exhaust_heap();
  EXPECT_EXIT(compile_regex("abc"), ::testing::ExitedWithCode(2),
              ::testing::HasSubstr("AWKMEM01E Out mem memory\n"));
}

TEST_F(RegexCompile, ResizeOutOfMemoryIsFatal) {
  compile_regex("a");
  exhaust_heap();
  std::string pattern(2000, 'x');
  EXPECT_EXIT(compile_regex(pattern.c_str()), ::testing::ExitedWithCode(2),
              ::testing::HasSubstr("AWKMEM01E Out of memory\n"));
}

}  // namespace
