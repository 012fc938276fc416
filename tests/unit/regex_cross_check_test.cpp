// The matcher's shortcuts (literal forms found by a string scan, literal
// runs that pick the positions to try, literals compared in line) against a
// plain walk of the compiled form that takes none of them: every form and
// subject must get the same answer from search_regex and the same end from
// match_at at every position.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "regex/regex.h"
#include "runtime/runtime.h"

using namespace quib;

namespace {

// ---- The plain walk, one element at a time, no shortcut ----

using Byte = unsigned char;

Byte at(const char* p) { return static_cast<Byte>(*p); }
bool is_op(Byte b) { return b == kStar || b == kQuestion || b == kPlus; }
bool is_space(Byte b) { return (b >= 9 && b <= 13) || b == ' '; }
Byte kind(Byte b) { return b & 0x7F; }

const char* end_of_bracket(const char* e) {
  const char* q = e + 1;
  for (;;) {
    if (!*q) return q;
    if (at(q) == kBracketClose) return q + 1;
    if (at(q) == kRangeItem) {
      if (!q[1] || !q[2]) return q + (q[1] ? 2 : 1);
      q += 3;
    } else {
      ++q;
    }
  }
}

// A byte of 128 or more with no operator after the element it would open
// stands for itself.
bool own_literal(const char* e) {
  if (at(e) < 0x80) return false;
  const char* end = kind(at(e)) == kBracketOpen ? end_of_bracket(e) : e + 1;
  return !is_op(at(end));
}

const char* end_of_element(const char* e) {
  if (at(e) == kBracketOpen) return end_of_bracket(e);
  if (own_literal(e) || kind(at(e)) != kBracketOpen) return e + 1;
  return end_of_bracket(e);
}

bool in_bracket(Byte c, const char* e) {
  bool negated = false;
  for (const char* q = e + 1;;) {
    Byte b = at(q);
    if (b == 0 || b == kBracketClose) return negated;
    if (b == kNegationItem) {
      negated = true;
      ++q;
    } else if (b == kRangeItem) {
      if (!q[1] || !q[2]) return negated;
      if (at(q + 1) <= c && c <= at(q + 2)) return !negated;
      q += 3;
    } else {
      if (b == c) return !negated;
      ++q;
    }
  }
}

bool matches_one(Byte c, const char* e) {
  if (c == 0) return false;
  if (own_literal(e)) return at(e) == c;
  Byte k = kind(at(e));
  if (k == kBracketOpen) return in_bracket(c, e);
  if (k == kAnyCharacter) return true;
  return k == c;
}

const char* plain_match_at(const char* start, const char* s, const char* p) {
  while (*p) {
    Byte b = at(p);
    if (is_op(b)) {
      ++p;
      continue;
    }
    const bool own = own_literal(p);
    if (!own && kind(b) == kStartAnchor) {
      if (s != start) return nullptr;
      while (is_space(at(s))) ++s;
      ++p;
      continue;
    }
    if (!own && kind(b) == kEndAnchor) {
      while (is_space(at(s))) ++s;
      return *s ? nullptr : s;
    }
    const char* end = end_of_element(p);
    if (!*s) {
      // The rest must be optional elements up to an end anchor.
      for (;;) {
        if (!*p || at(p) == kEndAnchor) return s;
        end = end_of_element(p);
        Byte last = at(end - 1);
        if (is_op(at(end))) last = at(end++);
        if (last != kStar && last != kQuestion) return nullptr;
        p = end;
      }
    }
    Byte op = (b & 0x80) && !own ? at(end) : 0;
    if (op == kStar) {
      while (matches_one(at(s), p)) ++s;
    } else if (op == kQuestion) {
      if (matches_one(at(s), p)) ++s;
    } else {
      if (!matches_one(at(s), p)) return nullptr;
      ++s;
      if (op == kPlus) {
        while (matches_one(at(s), p)) ++s;
      }
    }
    p = is_op(at(end)) ? end + 1 : end;
  }
  return s;
}

int plain_search(const char* subject, const char* form) {
  if (!*subject) return at(form) == kStartAnchor && at(form + 1) == kEndAnchor;
  for (const char* s = subject; *s; ++s) {
    if (plain_match_at(subject, s, form)) return 1;
  }
  return 0;
}

// ---- Forms and subjects ----

class RegexCrossCheck : public ::testing::Test {
 protected:
  void SetUp() override { init_runtime(30720); }
};

std::string show(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    }
  }
  return out;
}

// Compares both entry points on one form and subject; a fault shows the two.
void expect_same(const std::string& form, const std::string& subject) {
  const char* s = subject.c_str();
  const int found = plain_search(s, form.c_str());
  ASSERT_EQ(search_regex(s, form.c_str()), found)
      << "form '" << show(form) << "' subject '" << show(subject) << "'";
  // The sized search, with padding after the subject that a read past its
  // end could match.
  const std::string padded = subject + '\0' + std::string(48, 'a');
  ASSERT_EQ(search_regex_sized(padded.c_str(), subject.size(), form.c_str()), found)
      << "sized, form '" << show(form) << "' subject '" << show(subject) << "'";
  for (size_t i = 0; i <= subject.size(); ++i) {
    unset_subject_start();
    match_at(s, "");  // the first attempt fixes the subject start
    const char* end = match_at(s + i, form.c_str());
    unset_subject_start();
    const char* expected = plain_match_at(s, s + i, form.c_str());
    ASSERT_EQ(end ? end - s : -1, expected ? expected - s : -1)
        << "form '" << show(form) << "' subject '" << show(subject) << "' at " << i;
  }
}

// Patterns that take each shortcut, and their edges: plain bytes, escapes
// (a tab or backspace is a literal, never an operator, also at the
// subject's end), Latin-1 letters, operators that end a literal run,
// anchors, brackets, forms that open with a repeated element, and a run
// longer than the search keeps.
const char* const kPatterns[] = {
    "",
    "ar",
    "a",
    "aa",
    "aar",
    "rar",
    "\\t",
    "a\\t",
    "\\ta",
    "a\\tb",
    "\\ba",
    "a\\b",
    "\\n",
    "a\\n",
    "\\.",
    "a.c",
    "ar*",
    "ar+",
    "ar?",
    "a*r",
    "ra*r",
    "\xE9",
    "a\xE9",
    "\xE9+",
    "a\xE9*",
    "\xE1r",
    "ab$",
    "ar[0-9]",
    "a[rb]*c",
    "ar.*",
    "ab*c*$",
    "a$b",
    "^ar",
    "^1[0-9]*$",
    "^$",
    "^",
    "$",
    "^a\\t",
    "^\xE9",
    "^b",
    "^a*",
    "^\\.",
    "^[ab]",
    "^\xE9\xE1",
    "^ \\t",
    "[a-c]+r",
    "[^a]r",
    "a^",
    "x?ar",
    "\\\\",
    "a\\",
    "*a",
    "a**b",
    "\\\x10",
    "\x10\x10",
    ".*r",
    "[a-c]*b",
    "r*\\t",
    " *1",
    "[^ ]*r$",
    "a+b?r",
    "a*^",
    "\xE9*a",
    "\\t+a",
    "\x05",
    "a\x05*",
    "[\x05\x10]",
    "\x81"
    "b",
    "\x83"
    "b",
    "\x87",
    "\x90+",
    "\x10*r",
    "\x80?a",
};

const Byte kSubjectBytes[] = {'a', 'r', 'b', 'c', '1',  '0',  ' ',  '\t', '\n', 1,
                              2,   5,   8,   16,  0xE9, 0xE1, 0x81, 0x83, 0x87, 0x90};

std::string random_text(std::mt19937& rng, const Byte* bytes, size_t count, size_t max_length) {
  std::string text(rng() % (max_length + 1), ' ');
  for (char& c : text) c = static_cast<char>(bytes[rng() % count]);
  return text;
}

std::vector<std::string> generated_subjects() {
  std::mt19937 rng(20261223);
  std::vector<std::string> subjects = {"", " ", "a", "ar", "  ar  ", "xxar", "aaar", "1", "10 "};
  for (int i = 0; i < 400; ++i) {
    subjects.push_back(random_text(rng, kSubjectBytes, sizeof kSubjectBytes, 12));
  }
  // Long subjects: many candidate positions, long runs.
  for (int i = 0; i < 40; ++i) {
    subjects.push_back(random_text(rng, kSubjectBytes, sizeof kSubjectBytes, 80));
  }
  return subjects;
}

TEST_F(RegexCrossCheck, CompiledPatternsAgreeWithThePlainWalk) {
  const std::vector<std::string> subjects = generated_subjects();
  for (const char* pattern : kPatterns) {
    const char* compiled = compile_regex(pattern);
    ASSERT_NE(compiled, nullptr) << pattern;
    const std::string form = compiled;
    for (const std::string& subject : subjects) expect_same(form, subject);
  }
}

TEST_F(RegexCrossCheck, RawFormsAgreeWithThePlainWalk) {
  // Texts used as forms without the compiler, and forms no compiler makes:
  // any mix of codes, marks and literal bytes. The fixed ones open with an
  // anchor code under the closure mark and an operator: an anchor still,
  // never a repeated element.
  std::vector<std::string> forms = {"\x82\x08", "\x82\x0A", "\x81\x08",
                                    "\x81\x0A"
                                    "a",
                                    // "^", then a byte of 128 or more with and
                                    // without an operator, and an unmarked
                                    // literal with an operator byte after it.
                                    "\x01\xE9\x08", "\x01\xE9\x0A", "\x01\xE9",
                                    "\x01"
                                    "a\x08",
                                    "\x01\x83\x08"};
  const Byte kFormBytes[] = {'a',  'r',  ' ',  1,    2,    3,    4,    5,    6,
                             7,    8,    9,    10,   16,   0x80, 0x81, 0x82, 0x83,
                             0x87, 0x88, 0x89, 0x90, 0xE1, 0xE9, 0xF2};
  std::mt19937 rng(7);
  for (int i = 0; i < 1500; ++i)
    forms.push_back(random_text(rng, kFormBytes, sizeof kFormBytes, 6));
  std::vector<std::string> subjects = generated_subjects();
  subjects.insert(subjects.end(), {"\x02\x02 ", "\x02\x02", " \x01\x01a", "\x01a"});
  for (const std::string& form : forms) {
    for (int j = 0; j < 20; ++j) expect_same(form, subjects[rng() % subjects.size()]);
    for (size_t j = subjects.size() - 4; j < subjects.size(); ++j) expect_same(form, subjects[j]);
  }
}

TEST_F(RegexCrossCheck, LiteralLongerThanTheKeptRun) {
  std::string pattern(70, 'a');
  pattern[66] = 'r';
  std::string form = compile_regex(pattern.c_str());
  std::string near_miss = pattern;
  near_miss[66] = 'a';
  for (const std::string& subject :
       {pattern, "x" + pattern + "x", near_miss, "aa" + pattern, pattern.substr(0, 67)}) {
    expect_same(form, subject);
  }
  EXPECT_EQ(search_regex(("b" + pattern).c_str(), form.c_str()), 1);
  EXPECT_EQ(search_regex(near_miss.c_str(), form.c_str()), 0);
}

}  // namespace
