// gsub's two ways of finding matches: the byte search for literal patterns
// must give exactly what the matcher's attempts give.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "regex/regex.h"
#include "regex/replace_all.h"
#include "runtime/fast_paths.h"
#include "runtime/runtime.h"

using namespace quib;

namespace {

class RegexReplaceAll : public ::testing::Test {
 protected:
  void SetUp() override { init_runtime(30720); }
};

std::string compiled(const std::string& pattern) {
  const char* form = compile_regex(pattern.c_str());
  EXPECT_NE(form, nullptr) << pattern;
  return form ? form : "";
}

struct Outcome {
  bool found;
  std::string text;
  bool operator==(const Outcome&) const = default;
};

std::string printable(const std::string& s);

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << (o.found ? "found '" : "none '") << printable(o.text) << "'";
}

Outcome by_matcher(const std::string& form, const std::string& replacement,
                   const std::string& subject) {
  WorkArea out;
  bool found = replace_matches(subject.c_str(), form.c_str(), replacement.c_str(), out);
  return {found, std::string(out.data() ? out.data() : "", found ? out.size() : 0)};
}

Outcome by_search(const LiteralPattern& literal, const std::string& replacement,
                  const std::string& subject) {
  WorkArea out;
  bool found = replace_literal(subject.c_str(), subject.size(), literal, replacement.c_str(), out);
  return {found, std::string(out.data() ? out.data() : "", found ? out.size() : 0)};
}

std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    }
  }
  return out;
}

// Compares the two ways for every replacement and subject given; returns
// how many patterns the byte search took on.
int cross_check(const std::vector<std::string>& forms, const std::vector<std::string>& subjects) {
  const std::vector<std::string> replacements = {
      "", "A", "&", "\\&", "XY", "\xE9\xE9", "a", "aa", "abc", std::string(40, 'z')};
  int accepted = 0;
  for (const std::string& form : forms) {
    LiteralPattern literal;
    if (!read_literal_pattern(form.c_str(), &literal)) continue;
    ++accepted;
    for (const std::string& replacement : replacements) {
      for (const std::string& subject : subjects) {
        EXPECT_EQ(by_search(literal, replacement, subject), by_matcher(form, replacement, subject))
            << "form '" << printable(form) << "', replacement '" << printable(replacement)
            << "', subject '" << printable(subject) << "'";
      }
    }
  }
  return accepted;
}

// Every text over `alphabet` up to `longest` bytes, the empty one included.
std::vector<std::string> all_texts(const std::string& alphabet, size_t longest) {
  std::vector<std::string> texts = {""};
  for (size_t begin = 0; begin < texts.size(); ++begin) {
    if (texts[begin].size() == longest) continue;
    for (char c : alphabet) texts.push_back(texts[begin] + c);
  }
  return texts;
}

std::vector<std::string> random_texts(const std::string& alphabet, int count, size_t longest,
                                      unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string text(random() % (longest + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  return texts;
}

TEST_F(RegexReplaceAll, ReadsTheStringOfLiteralFormsOnly) {
  if (!kFastPaths) GTEST_SKIP() << "the byte search of literal forms is off in the plain build";
  struct Case {
    std::string form;
    bool literal;
    std::string string;
  };
  const Case cases[] = {
      {compiled("a"), true, "a"},
      {compiled("ab"), true, "ab"},
      {compiled("\xE9t\xE9"), true, "\xE9t\xE9"},  // compiled as their own bytes
      {compiled("a\\.b"), true, "a.b"},
      {compiled("a|b"), true, "a|b"},
      {"a.c", true, "a.c"},          // a string pattern: '.' is itself
      {"caf\xE9", true, "caf\xE9"},  // a raw Latin-1 byte is itself
      {std::string(64, 'q'), true, std::string(64, 'q')},
      {std::string(65, 'q'), false, ""},  // too long for the buffer: the matcher's way
      {"", false, ""},                    // matches the empty text everywhere
      {compiled("a*"), false, ""},
      {compiled("a+"), false, ""},
      {compiled("ab?"), false, ""},
      {compiled("^a"), false, ""},
      {compiled("a$"), false, ""},
      {compiled("x^y"), false, ""},
      {compiled("[ab]"), false, ""},
      {compiled("a.c"), false, ""},
      // A tab or backspace, compiled as a bracket expression of that one
      // member, is a literal like any other; so is the byte 16.
      {compiled("a\\t"), true, "a\t"},
      {compiled("\x05\x08"), true, "\x05\x08"},
      {"a\x03\x08\x04", true, "a\x08"},
      {"a\x10", true, "a\x10"},
      {"a\x10\x08", false, ""},
      {compiled("[ab]"), false, ""},
      {"a\x03\x08\x04\x08", false, ""},
      // Raw bytes of 128 or more are themselves, also those whose low seven
      // bits are a code; 131 is left to the matcher, where a bracket
      // expression it would open ends.
      {"\x81"
       "a",
       true,
       "\x81"
       "a"},
      {"a\x82", true, "a\x82"},
      {"\x87", true, "\x87"},
      {"\x90"
       "a",
       true,
       "\x90"
       "a"},
      {"\x83"
       "a\x04",
       false, ""},
      {"\xE9\x08", false, ""},
      {"a\x08", false, ""},
  };
  for (const Case& c : cases) {
    LiteralPattern literal;
    const bool accepted = read_literal_pattern(c.form.c_str(), &literal);
    EXPECT_EQ(accepted, c.literal) << printable(c.form);
    if (accepted && c.literal) {
      EXPECT_EQ(std::string(literal.bytes, literal.length), c.string) << printable(c.form);
    }
  }
}

TEST_F(RegexReplaceAll, ByteSearchAgreesWithTheMatcherOnEveryShortText) {
  if (!kFastPaths) GTEST_SKIP() << "the byte search of literal forms is off in the plain build";
  const std::vector<std::string> forms = {
      compiled("a"),
      compiled("b"),
      compiled("ab"),
      compiled("aa"),
      compiled("aba"),
      compiled("\xE9"),
      compiled("a\xE9"),
      "\xE9",
      "a\xE9"
      "a",
      compiled("&"),
  };
  EXPECT_EQ(cross_check(forms, all_texts("ab\xE9&", 6)), static_cast<int>(forms.size()));
}

TEST_F(RegexReplaceAll, ByteSearchAgreesWithTheMatcherAroundBlockEdges) {
  if (!kFastPaths) GTEST_SKIP() << "the byte search of literal forms is off in the plain build";
  // Texts long enough for the 16-byte blocks, with hits at the first and
  // last byte of blocks and of the text.
  std::vector<std::string> subjects = random_texts("ab \xE9\xFF&\\", 400, 70, 1);
  for (size_t length : {15, 16, 17, 31, 32, 33, 48}) {
    std::vector<size_t> hits = {0, length / 2, length - 1};
    if (length >= 16) hits.push_back(length - 16);
    for (size_t hit : hits) {
      std::string text(length, 'b');
      text[hit] = 'a';
      subjects.push_back(text);
    }
    subjects.push_back(std::string(length, 'a'));
  }
  const std::vector<std::string> forms = {compiled("a"),  compiled("\xFF"),  "\xFF",
                                          compiled("ab"), compiled("b\\\\"), compiled("aaa")};
  EXPECT_EQ(cross_check(forms, subjects), static_cast<int>(forms.size()));
}

TEST_F(RegexReplaceAll, ByteSearchAgreesWithTheMatcherOnArbitraryForms) {
  if (!kFastPaths) GTEST_SKIP() << "the byte search of literal forms is off in the plain build";
  // Raw forms made of literals and codes: whichever the byte search takes
  // on must match as the matcher does, end of the subject included.
  const std::string alphabet = std::string("ab\xE9\x81\x88\x90\x84\x10\x01\x02\x03\x04\x07", 13) +
                               std::string("\x08\x09\x0A", 3);
  std::vector<std::string> forms = all_texts(alphabet, 2);
  // Literals as one-member brackets and the byte 16 after a literal, where
  // the end of the subject can cut them short.
  for (const char* form : {"a\x10\x08", "a\x10\x09", "a\x03\x08\x04", "a\x03\x05\x04\x04\x04",
                           "ab\x10"
                           "a"})
    forms.push_back(form);
  for (const std::string& form : random_texts(alphabet, 300, 4, 2)) forms.push_back(form);
  std::vector<std::string> subjects = all_texts("ab\xE9\x10\x08", 4);
  for (const std::string& text : random_texts(alphabet, 100, 20, 3)) subjects.push_back(text);
  EXPECT_GT(cross_check(forms, subjects), 20);
}

TEST_F(RegexReplaceAll, WorkAreaKeepsItsBytesAsItGrows) {
  WorkArea area;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    const std::string piece(static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26));
    area.append(piece.data(), piece.size());
    expected += piece;
  }
  ASSERT_EQ(area.size(), expected.size());
  EXPECT_EQ(std::string(area.data(), area.size()), expected);
  area.clear();
  EXPECT_EQ(area.size(), 0u);
}

}  // namespace
