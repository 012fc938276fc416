// The greedy matcher: a direct left-to-right interpreter of the compiled
// form. Each repeated element takes all it can and never gives any back.
// Nothing here allocates; every walk stops at the terminating 0 of both the
// subject and the compiled form, whatever bytes the form holds.
#include <cstring>

#include "regex/regex.h"

namespace quib {

namespace {

// The start anchor matches only here; null between searches.
const char* subject_start = nullptr;

using Byte = unsigned char;

inline Byte byte_at(const char* p) { return static_cast<Byte>(*p); }
inline bool is_operator(Byte b) { return b == kStar || b == kQuestion || b == kPlus; }
inline bool is_white_space(Byte b) { return (b >= 9 && b <= 13) || b == ' '; }
inline Byte kind_of(Byte b) { return b & static_cast<Byte>(~kClosureMark); }

const char* skip_white_space(const char* s) {
  while (is_white_space(byte_at(s))) ++s;
  return s;
}

// Just past the bytes of the element that begins at `e` (not past its operator).
const char* element_end(const char* e) {
  Byte kind = kind_of(byte_at(e));
  if (kind == kEscapedByte) return e[1] ? e + 2 : e + 1;
  if (kind != kBracketOpen) return e + 1;
  const char* q = e + 1;
  for (;;) {
    Byte b = byte_at(q);
    if (b == 0) return q;
    if (b == kBracketClose) return q + 1;
    if (b == kRangeItem) {
      if (!q[1] || !q[2]) return q + (q[1] ? 2 : 1);
      q += 3;
    } else if (b == kEscapedByte) {
      if (!q[1]) return q + 1;
      q += 2;
    } else {
      ++q;
    }
  }
}

// A literal element: with an operator after it, bit 7 is the closure mark;
// without one, a byte of 128 or more is itself (a Latin-1 letter in a text
// that never went through the compiler).
int literal_matches(Byte c, const char* e) {
  Byte b = byte_at(e);
  if (b >= kClosureMark && !is_operator(byte_at(e + 1))) return b == c;
  return kind_of(b) == c;
}

// The subject is used up: the rest of the form matches its empty end only
// if every element left may be absent ("*" or "?"), up to an end anchor.
const char* match_end_of_subject(const char* s, const char* p) {
  for (;;) {
    Byte b = byte_at(p);
    if (b == 0 || b == kEndAnchor) return s;
    const char* end = element_end(p);
    Byte last = byte_at(end - 1);
    if (is_operator(byte_at(end))) {
      last = byte_at(end);
      ++end;
    }
    if (last != kStar && last != kQuestion) return nullptr;
    p = end;
  }
}

}  // namespace

void unset_subject_start() { subject_start = nullptr; }

void set_subject_start(const char* s) { subject_start = s; }

// The byte every match must begin with, or -1 when the form does not open
// with a single literal.
int first_literal(const char* p) {
  Byte b = byte_at(p);
  if (b == kEscapedByte) return p[1] ? byte_at(p + 1) : -1;
  if (b > kPlus && b < kClosureMark) return b;
  return -1;
}

int class_contains(char ch, const char* bracket) {
  Byte c = static_cast<Byte>(ch);
  bool negated = false;
  const char* q = bracket + 1;
  for (;;) {
    Byte b = byte_at(q);
    // A text that never went through the compiler may lack the closing 4.
    if (b == 0 || b == kBracketClose) return negated ? 1 : 0;
    if (b == kNegationItem) {
      negated = true;
      ++q;
    } else if (b == kRangeItem) {
      if (!q[1] || !q[2]) return negated ? 1 : 0;
      if (byte_at(q + 1) <= c && c <= byte_at(q + 2)) return negated ? 0 : 1;
      q += 3;
    } else if (b == kEscapedByte && q[1]) {
      if (byte_at(q + 1) == c) return negated ? 0 : 1;
      q += 2;
    } else {
      if (b == c) return negated ? 0 : 1;
      ++q;
    }
  }
}

int element_matches(char ch, const char* element) {
  Byte c = static_cast<Byte>(ch);
  if (c == 0) return 0;
  Byte kind = kind_of(byte_at(element));
  if (kind == kBracketOpen) return class_contains(ch, element);
  if (kind == kAnyCharacter) return 1;
  if (kind == kEscapedByte) return element[1] ? byte_at(element + 1) == c : c == kEscapedByte;
  return literal_matches(c, element);
}

const char* match_at(const char* s, const char* p) {
  if (!subject_start) subject_start = s;
  while (*p) {
    Byte b = byte_at(p);
    if (is_operator(b)) {  // an operator byte is read with its element; pass over it
      ++p;
      continue;
    }
    Byte kind = kind_of(b);
    if (kind == kStartAnchor) {
      if (s != subject_start) return nullptr;
      s = skip_white_space(s);
      ++p;
      continue;
    }
    if (kind == kEndAnchor) {
      s = skip_white_space(s);
      return *s ? nullptr : s;
    }
    if (!*s) return match_end_of_subject(s, p);

    const char* end = element_end(p);
    Byte op = (b & kClosureMark) && is_operator(byte_at(end)) ? byte_at(end) : 0;
    const char* next = is_operator(byte_at(end)) ? end + 1 : end;
    if (op == kStar) {
      while (element_matches(*s, p)) ++s;
    } else if (op == kQuestion) {
      if (element_matches(*s, p)) ++s;
    } else {
      if (!element_matches(*s, p)) return nullptr;
      ++s;
      if (op == kPlus) {
        while (element_matches(*s, p)) ++s;
      }
    }
    p = next;
  }
  return s;
}

int search_regex(const char* subject, const char* compiled) {
  subject_start = subject;
  int found = 0;
  if (!*subject) {
    // Only a form that opens with "^$" matches the empty subject.
    found = byte_at(compiled) == kStartAnchor && byte_at(compiled + 1) == kEndAnchor;
  } else if (byte_at(compiled) == kStartAnchor) {
    // "^" matches only at the subject start: one attempt decides.
    found = match_at(subject, compiled) != nullptr;
  } else {
    int literal = first_literal(compiled);
    for (const char* s = subject; *s; ++s) {
      if (literal >= 0) {
        s = std::strchr(s, literal);
        if (!s) break;
      }
      if (match_at(s, compiled)) {
        found = 1;
        break;
      }
    }
  }
  subject_start = nullptr;
  return found;
}

}  // namespace quib
