// The greedy matcher on compiled forms and on texts used as forms unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "regex/regex.h"
#include "runtime/runtime.h"

using namespace quib;

namespace {

class RegexMatch : public ::testing::Test {
 protected:
  void SetUp() override { init_runtime(30720); }
};

std::string form_of(const char* pattern) {
  const char* form = compile_regex(pattern);
  EXPECT_NE(form, nullptr) << pattern;
  return form ? form : "";
}

struct SearchCase {
  const char* pattern;
  const char* subject;
  int found;
};

const SearchCase kSearches[] = {
    // Blank lines, as paragraph mode asks.
    {"^$", "", 1},
    {"^$", "   ", 1},
    {"^$", " \t\r\n", 1},
    {"^$", "x", 0},
    {"^$", " x ", 0},
    // Only "^$" matches the empty subject.
    {"", "abc", 1},
    {"", "", 0},
    {"a*", "", 0},
    {"[]", "abc", 0},
    {"[]", "", 0},
    {"a+", "baaa", 1},
    {"x?y", "y", 1},
    {"x?y", "xy", 1},
    {"x+y", "y", 0},
    // The greedy walk never gives back.
    {"a*a", "aaa", 0},
    {".*x", "abx", 0},
    {"ab*c*$", "a", 1},
    {"ab*$", "a", 1},
    {"ab*$", "ab", 1},
    {"abc$", "ab", 0},
    {"ab*^", "a", 0},  // a start anchor in the end-of-subject check fails
    // Anchors skip white space and "^" holds only at the subject start.
    {"^abc", "  abc", 1},
    {"^abc", "x abc", 0},
    {"^b", "a\nb", 0},
    {"abc$", "abc  ", 1},
    {"abc$", "abc\n", 1},
    {"abc$", "abcd", 0},
    {"$", "abc", 0},
    {"$", "abc ", 1},
    {"a$b", "a", 1},
    // Brackets: positional negation, unsigned ranges.
    {"[^abc]", "abc", 0},
    {"[^abc]", "abcd", 1},
    {"[a^b]", "b", 0},
    {"[a^b]", "a", 1},
    {"[a^b]", "z", 1},
    {"[0-9]+x", "ab12x", 1},
    {"[\xE0-\xFF]", "caf\xE9", 1},
    {"[\xE0-\xFF]", "cafe", 0},
    {"[a-\xFF]", "z", 1},
    {"[\\]]", "]", 1},
    {"[\t]", "a\tb", 1},
    // Escaped literals match exactly their own byte.
    {"\\t", "a\tb", 1},
    {"\\t", "atb", 0},
    {"\\n", "a\n", 1},
    {"caf\xE9", "caf\xE9", 1},
    {"caf\xE9", "cafi", 0},
    {"\xE9+", "\xE9\xE9", 1},
    {"\\.", "a.c", 1},
    {"\\.", "abc", 0},
    {"a.c", "abc", 1},
    // Patterns without an agreed meaning, read as the compiler chose.
    {"*a", "*a", 1},
    {"*a", "a", 0},
    {"^*", "*x", 1},
    {"^*", "x*", 0},
    {"a**b", "aaab", 1},
    {"a\\", "a\\", 1},
    {"a\\", "ab", 0},
};

TEST_F(RegexMatch, SearchesCompiledForms) {
  for (const SearchCase& c : kSearches) {
    std::string form = form_of(c.pattern);
    EXPECT_EQ(search_regex(c.subject, form.c_str()), c.found)
        << "pattern " << c.pattern << " subject '" << c.subject << "'";
  }
}

TEST_F(RegexMatch, TextNotFromTheCompilerMatchesAsASubstring) {
  EXPECT_EQ(search_regex("abc", "a.c"), 0);  // a period in a plain text is no "any"
  EXPECT_EQ(search_regex("x a.c y", "a.c"), 1);
  EXPECT_EQ(search_regex("a+b", "a+b"), 1);
  EXPECT_EQ(search_regex("aab", "a+b"), 0);
  // A Latin-1 letter without an operator after it is that letter.
  EXPECT_EQ(search_regex("caf\xE9", "\xE9"), 1);
  EXPECT_EQ(search_regex("cafi", "\xE9"), 0);
  // So is every other byte of 128 or more, also those whose low seven bits
  // are a code, and the byte 16 is a literal like any other.
  struct TextCase {
    const char* subject;
    const char* text;
    int found;
  };
  const TextCase cases[] = {
      {"x", "\x10x", 0},
      {"a\x10x", "\x10x", 1},
      {"\x10", "\x10", 1},
      {"ab", "a\x87", 0},
      {"a\x87", "a\x87", 1},
      {"x\x81y", "\x81y", 1},
      {"y", "\x81y", 0},
      {"ab\x82", "b\x82", 1},
      {"\x83y[x]", "\x83y", 1},
      {"y", "\x83y", 0},
      {"x\x90x", "\x90x", 1},
      {"x", "\x90x", 0},
      {"\x83\x08", "\x83\x08", 1},
      {"b", "\x83\x08", 0},
      {"\x83\x83"
       "b",
       "\x83\x08"
       "b",
       1},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(search_regex(c.subject, c.text), c.found);
    std::string padded = std::string(c.subject) + '\0' + std::string(48, 'x');
    EXPECT_EQ(search_regex_sized(padded.c_str(), std::strlen(c.subject), c.text), c.found);
  }
  // Under an operator such a byte is the element of its low seven bits.
  EXPECT_EQ(search_regex("iii", "\xE9\x08"), 1);
  EXPECT_EQ(search_regex("x", "\x83x\x04\x0A"), 1);
}

TEST_F(RegexMatch, MalformedFormsStayInsideTheirBytes) {
  // Forms no compiler makes: a bracket without its end, a range or an escape
  // cut short, a lone operator. Each must end at the terminating 0.
  const char* forms[] = {
      "\x03"
      "abc",
      "\x03\x05"
      "a",
      "\x03\x05",
      "\x10",
      "\x03\x10",
      "\x83",
      "a\x83",
      "\x08",
      "\x87",
      "\x03\x06"};
  for (const char* form : forms) {
    for (const char* subject : {"", "a", "abc", "\x10"}) {
      int found = search_regex(subject, form);
      EXPECT_TRUE(found == 0 || found == 1);
      const char* end = match_at(subject, form);
      unset_subject_start();
      if (end) {
        EXPECT_GE(end, subject);
        EXPECT_LE(end, subject + std::string(subject).size());
      }
    }
  }
  EXPECT_EQ(search_regex("xbz",
                         "\x03"
                         "b"),
            1);  // unterminated bracket: its members count
}

TEST_F(RegexMatch, MatchAtGivesTheEndOfTheGreedyWalk) {
  struct EndCase {
    const char* pattern;
    const char* subject;
    int start;
    int end;  // -1: no match
  };
  const EndCase cases[] = {
      {"a+", "baaa", 0, -1},   {"a+", "baaa", 1, 4},     {"x*", "abc", 0, 0},
      {"abc$", "abc  ", 0, 5}, {"^abc", "  abcd", 0, 5}, {"$", "abc ", 3, 4},
      {"b?c*", "bccd", 0, 3},  {"[a-c]*", "abcd", 0, 3},
  };
  for (const EndCase& c : cases) {
    std::string form = form_of(c.pattern);
    const char* s = c.subject;
    unset_subject_start();
    match_at(s, "");  // the first attempt fixes the subject start
    const char* end = match_at(s + c.start, form.c_str());
    unset_subject_start();
    EXPECT_EQ(end ? end - s : -1, c.end) << c.pattern << " on " << c.subject;
  }
}

TEST_F(RegexMatch, SearchLeavesTheSubjectStartUnset) {
  std::string form = form_of("^b");
  search_regex("ab", form.c_str());
  // Unset again, so the next attempt sets it to its own position.
  EXPECT_NE(match_at("b", form.c_str()), nullptr);
  unset_subject_start();
}

TEST_F(RegexMatch, ElementAndClassPrimitives) {
  std::string bracket = form_of("[^a-c]");
  EXPECT_EQ(class_contains('b', bracket.c_str()), 0);
  EXPECT_EQ(class_contains('d', bracket.c_str()), 1);
  EXPECT_EQ(element_matches('\0', bracket.c_str()), 0);  // the end never matches
  EXPECT_EQ(element_matches('\0', "\x07"), 0);
  EXPECT_EQ(element_matches('z', "\x07"), 1);
  EXPECT_EQ(element_matches('a', "\xE1\x08"), 1);  // the mark is not part of the literal
  EXPECT_EQ(element_matches('\t', "\x03\t\x04"), 1);
  EXPECT_EQ(element_matches('\t', "\x10\t"), 0);  // 16 is a literal, no escape
  EXPECT_EQ(element_matches('\x10', "\x10\t"), 1);
  EXPECT_EQ(element_matches('\x83', "\x83"), 1);  // no operator after it: itself
  EXPECT_EQ(element_matches('a',
                            "\x83"
                            "a\x04\x08"),
            1);
}

TEST_F(RegexMatch, FirstLiteralSkipGivesTheSameAnswers) {
  // Long subjects with the first literal at varied places, against a form
  // that opens with a literal and one that does not.
  std::string subject(200, 'x');
  subject[150] = 'a';
  subject[151] = 'b';
  EXPECT_EQ(search_regex(subject.c_str(), form_of("ab").c_str()), 1);
  EXPECT_EQ(search_regex(subject.c_str(), form_of("ac").c_str()), 0);
  EXPECT_EQ(search_regex(subject.c_str(), form_of("x*ab").c_str()), 1);
  EXPECT_EQ(search_regex(subject.c_str(), form_of("\\tb").c_str()), 0);
  subject[150] = '\t';
  EXPECT_EQ(search_regex(subject.c_str(), form_of("\\tb").c_str()), 1);
}

// The sized search reads 32 positions at a time past the subject's end, so
// subjects here sit in a buffer with that padding, filled with bytes that
// would complete a match if they were read as part of the subject.
class SizedSearch : public RegexMatch {
 protected:
  int sized(const std::string& subject, const std::string& form, char padding) {
    std::string buffer = subject + '\0' + std::string(48, padding);
    return search_regex_sized(buffer.c_str(), subject.size(), form.c_str());
  }
};

TEST_F(SizedSearch, AgreesWithTheSearchOnEveryCase) {
  for (const SearchCase& c : kSearches) {
    std::string form = form_of(c.pattern);
    EXPECT_EQ(sized(c.subject, form, 'a'), c.found)
        << "pattern " << c.pattern << " subject '" << c.subject << "'";
  }
}

TEST_F(SizedSearch, FindsALiteralAtEveryPlaceAndNothingPastTheEnd) {
  // Literals of 1 to 19 bytes at every start in subjects of 0 to 70
  // bytes: the first, the last and the middle bytes each decide.
  const std::string letters = "abcdefghijklmnopqrs";
  for (size_t n = 1; n <= letters.size(); ++n) {
    const std::string needle = letters.substr(0, n);
    const std::string form = form_of(needle.c_str());
    for (size_t length = 0; length <= 70; ++length) {
      for (size_t at = 0; at + n <= length + n; ++at) {
        std::string subject(length, 'x');
        const bool fits = at + n <= length;
        if (fits) subject.replace(at, n, needle);
        // Past the end, the needle's bytes where an overlong read would
        // find them.
        std::string padded = subject + '\0';
        while (padded.size() < length + 49) padded += needle;
        const int expected = search_regex(subject.c_str(), form.c_str());
        EXPECT_EQ(expected, fits ? 1 : 0);
        EXPECT_EQ(search_regex_sized(padded.c_str(), length, form.c_str()), expected)
            << "needle " << needle << " subject '" << subject << "'";
        if (fits && n > 2) {
          // Only a middle byte differs: the first and last still agree.
          subject[at + n / 2] = 'x';
          padded = subject + '\0' + std::string(48, 'x');
          EXPECT_EQ(search_regex_sized(padded.c_str(), length, form.c_str()), 0) << subject;
        }
      }
    }
  }
}

TEST_F(SizedSearch, FormsThatAreNotPlainLiteralsTakeTheWalk) {
  EXPECT_EQ(sized("xxab", form_of("a.").c_str(), 'a'), 1);
  EXPECT_EQ(sized("xxa", form_of("a$").c_str(), 'a'), 1);
  EXPECT_EQ(sized("ax", form_of("a$").c_str(), 'a'), 0);
  EXPECT_EQ(sized("caf\xE9", "\xE9", 'a'), 1);  // a raw Latin-1 byte as its own literal
}

}  // namespace
