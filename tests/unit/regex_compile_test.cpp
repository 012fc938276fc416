// compile_regex: the compiled bytes, the shared result block and the errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "regex/regex.h"
#include "runtime/heap.h"
#include "runtime/runtime.h"
#include "runtime/value.h"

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
    {"\\t", bytes({3, 9, 4})},
    {"\\n", bytes({3, 10, 4})},
    {"\\f", bytes({12})},
    {"\\r", bytes({13})},
    {"\\t*", bytes({131, 9, 4, 8})},
    // Brackets.
    {"[]", bytes({3, 4})},
    {"[]a]", bytes({3, 4, 'a', ']'})},
    {"[a^b]", bytes({3, 'a', 6, 'b', 4})},
    {"[^-z]", bytes({3, 5, '^', 'z', 4})},
    {"[a-]]", bytes({3, 5, 'a', ']', 4})},
    {"[\\]\\-\\t]", bytes({3, ']', '-', 't', 4})},
    {"[]+", bytes({131, 4, 10})},
    // A literal that would read as a code is a bracket expression of that
    // one member; so is a byte of 128 or more under an operator, which
    // without one is its own byte. Inside brackets a member that would read
    // as a code is the range from it to itself.
    {"\xE9", bytes({0xE9})},
    {"\xE9?", bytes({131, 0xE9, 4, 9})},
    {"\x80*", bytes({131, 0x80, 4, 8})},
    {"\x81\x82\x83\x87", bytes({3, 0x81, 4, 3, 0x82, 4, 3, 0x83, 4, 3, 0x87, 4})},
    {"\x10", bytes({16})},
    {"\x10+", bytes({0x90, 10})},
    {"\x90", bytes({0x90})},
    {"a\tb", bytes({'a', 3, 9, 4, 'b'})},
    {"\x05\x01", bytes({3, 5, 5, 5, 4, 3, 1, 4})},
    {"[\t\x05\x10]", bytes({3, 9, 5, 5, 5, 16, 4})},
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

TEST_F(RegexCompile, NeverLongerThanFiveTimesThePattern) {
  // Every construct yields at most five bytes per pattern character (a
  // byte 4, 5 or 6 as the range from it to itself inside its own bracket),
  // so even a pattern of such bytes stays within the heap's reach.
  EXPECT_EQ(compiled(std::string(300, '\x05')).size(), 1500u);
  EXPECT_EQ(compiled(std::string(300, '\t')).size(), 900u);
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

TEST_F(RegexCompile, ANewHeapGetsANewResultBlock) {
  compile_regex("a pattern long enough to need a block of its own size");
  // In a new heap the old block's place may hold a live text: compiling
  // again must take a block of its own, not resize whatever lies there.
  init_runtime(30720);
  std::vector<Value*> live;
  for (int i = 0; i < 200; ++i) {
    live.push_back(new_value());
    store_text(live.back(), "a live text, of about the pattern's own size");
  }
  EXPECT_STREQ(compile_regex("x"), "x");
  for (Value* v : live) ASSERT_STREQ(text_of(v), "a live text, of about the pattern's own size");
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
