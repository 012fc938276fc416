// The greedy matcher: a direct left-to-right interpreter of the compiled
// form. Each repeated element takes all it can and never gives any back.
// Nothing here allocates; every walk stops at the terminating 0 of both the
// subject and the compiled form, whatever bytes the form holds.
#include <cstring>

#include "regex/literal_search.h"
#include "regex/regex.h"
#include "runtime/fast_paths.h"

namespace quib {

namespace {

// The start anchor matches only here; null between searches.
const char* subject_start = nullptr;

// Room for the literal run a search looks for; a longer run is cut there.
constexpr size_t kMaxLiteralRun = 64;

using Byte = unsigned char;

inline Byte byte_at(const char* p) { return static_cast<Byte>(*p); }
inline bool is_operator(Byte b) { return b == kStar || b == kQuestion || b == kPlus; }
inline bool is_white_space(Byte b) { return (b >= 9 && b <= 13) || b == ' '; }
inline Byte kind_of(Byte b) { return b & static_cast<Byte>(~kClosureMark); }

const char* skip_white_space(const char* s) {
  while (is_white_space(byte_at(s))) ++s;
  return s;
}

// Just past the items of the bracket expression that opens at `e`: after
// its closing 4, or at the terminating 0 of a form that lacks one.
const char* bracket_end(const char* e) {
  const char* q = e + 1;
  for (;;) {
    Byte b = byte_at(q);
    if (b == 0) return q;
    if (b == kBracketClose) return q + 1;
    if (b == kRangeItem) {
      if (!q[1] || !q[2]) return q + (q[1] ? 2 : 1);
      q += 3;
    } else {
      ++q;
    }
  }
}

// The element that begins at `e`: just past its bytes (not past its
// operator), and whether it is a byte of 128 or more standing for itself.
// Such a byte is the element of its low seven bits under the closure mark
// only when an operator follows that element (for 131, the end of the
// bracket expression it would open); otherwise it is a literal of one byte.
struct ElementSpan {
  const char* end;
  bool own_literal;
};

inline ElementSpan element_span(const char* e) {
  const Byte b = byte_at(e);
  if (b == kBracketOpen) return {bracket_end(e), false};
  if (b < kClosureMark) return {e + 1, false};
  const char* end = kind_of(b) == kBracketOpen ? bracket_end(e) : e + 1;
  if (is_operator(byte_at(end))) return {end, false};
  return {e + 1, true};
}

inline const char* element_end(const char* e) { return element_span(e).end; }

// The items of a bracket expression from just after its opening byte.
inline bool class_has(Byte c, const char* q) {
  bool negated = false;
  for (;;) {
    Byte b = byte_at(q);
    // A text that never went through the compiler may lack the closing 4.
    if (b == 0 || b == kBracketClose) return negated;
    if (b == kNegationItem) {
      negated = true;
      ++q;
    } else if (b == kRangeItem) {
      if (!q[1] || !q[2]) return negated;
      if (byte_at(q + 1) <= c && c <= byte_at(q + 2)) return !negated;
      q += 3;
    } else {
      if (b == c) return !negated;
      ++q;
    }
  }
}

// The subject is used up: the rest of the form matches its empty end only
// if every element left may be absent ("*" or "?"), up to an end anchor.
const char* match_end_of_subject(const char* s, const char* p) {
  for (;;) {
    Byte b = byte_at(p);
    if (b == 0 || b == kEndAnchor) return s;
    const char* end = element_end(p);
    // The last byte passed: the operator after the element if one follows,
    // else the element's own last byte.
    Byte last = byte_at(end - 1);
    if (is_operator(byte_at(end))) {
      last = byte_at(end);
      ++end;
    }
    if (last != kStar && last != kQuestion) return nullptr;
    p = end;
  }
}

// Takes characters from `s` as the operator says ("*", "?", "+" or 0 for a
// single element), each accepted by `matches`, which must reject the
// terminator. The end of what was taken, or null.
template <class Matches>
inline const char* take(const char* s, Byte op, Matches matches) {
  switch (op) {
    case kStar:
      while (matches(byte_at(s))) ++s;
      return s;
    case kQuestion:
      return matches(byte_at(s)) ? s + 1 : s;
    case kPlus:
      if (!matches(byte_at(s))) return nullptr;
      do ++s;
      while (matches(byte_at(s)));
      return s;
    default:
      return matches(byte_at(s)) ? s + 1 : nullptr;
  }
}

// match_at once the subject start is known. Kept out of line so that the
// searches' short paths do not pay for the registers it saves.
[[gnu::noinline]] const char* walk(const char* s, const char* p) {
  for (;;) {
    const Byte b = byte_at(p);
    if (b == 0) return s;
    if (is_plain_literal(b) && b < kClosureMark) {
      // The common element: an unmarked literal, single whatever follows. An
      // operator byte after it is passed over on the next round.
      if (byte_at(s) == b) {
        ++s;
        ++p;
        continue;
      }
      return *s ? nullptr : match_end_of_subject(s, p);
    }
    if (is_operator(b)) {  // an operator byte is read with its element; pass over it
      ++p;
      continue;
    }
    // The element's bytes end at `end`; an operator may follow, and counts
    // only under the closure mark. A byte of 128 or more with no operator
    // after its element is the literal byte itself (element_span).
    Byte kind = kind_of(b);
    const char* end = kind == kBracketOpen ? bracket_end(p) : p + 1;
    Byte after = byte_at(end);
    Byte op = 0;
    if (b >= kClosureMark) {
      if (is_operator(after)) {
        op = after;
      } else {
        kind = b;
        end = p + 1;
        after = byte_at(end);
      }
    }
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

    const char* next = is_operator(after) ? end + 1 : end;
    if (kind == kBracketOpen) {
      const char* items = p + 1;
      s = take(s, op, [items](Byte c) { return c != 0 && class_has(c, items); });
    } else if (kind == kAnyCharacter) {
      s = take(s, op, [](Byte c) { return c != 0; });
    } else if (kind != 0) {
      s = take(s, op, [kind](Byte c) { return c == kind; });
    } else {
      s = take(s, op, [](Byte) { return false; });  // a literal 0 never matches
    }
    if (!s) return nullptr;
    p = next;
  }
}

// walk, with the unmarked literals that open the form compared in line:
// many attempts end at the first of them without a call.
inline const char* walk_from(const char* s, const char* p) {
  if (!kFastPaths) return walk(s, p);
  for (Byte b = byte_at(p); is_plain_literal(b) && b < kClosureMark; b = byte_at(p)) {
    if (byte_at(s) != b) return *s ? nullptr : walk(s, p);
    ++s;
    ++p;
  }
  return walk(s, p);
}

int search_every_position(const char* subject, const char* compiled) {
  for (const char* s = subject; *s; ++s) {
    if (walk(s, compiled)) return 1;
  }
  return 0;
}

// The form's first element is under "*" or "+" (and is no anchor).
bool opens_with_repeat(const char* compiled) {
  const Byte b = byte_at(compiled);
  if (!(b & kClosureMark) || kind_of(b) == kStartAnchor || kind_of(b) == kEndAnchor) return false;
  const ElementSpan span = element_span(compiled);
  const Byte op = byte_at(span.end);
  return !span.own_literal && (op == kStar || op == kPlus);
}

// search_every_position for a form that opens with an element under "*" or
// "+". From any position inside a run of characters that element matches,
// the walk takes the rest of the run and goes on from the run's end, the
// same as from the run's first position; from the run's end itself the
// element takes nothing (or fails, under "+"). So once an attempt fails,
// every position up to the end of its run fails too.
int search_past_runs(const char* subject, const char* compiled) {
  // The element is under its operator, so its first byte is read by its low
  // seven bits: a bracket expression, "any" or a literal.
  const Byte kind = kind_of(byte_at(compiled));
  const char* items = compiled + 1;
  const auto in_run = [kind, items](Byte c) {
    if (kind == kBracketOpen) return c != 0 && class_has(c, items);
    return c != 0 && (kind == kAnyCharacter || kind == c);
  };
  for (const char* s = subject; *s;) {
    if (walk(s, compiled)) return 1;
    while (in_run(byte_at(s))) ++s;
    if (!*s) return 0;
    ++s;
  }
  return 0;
}

// search_unanchored for a form that is not all plain bytes.
[[gnu::noinline]] int search_by_run(const char* subject, const char* compiled) {
  char run[kMaxLiteralRun + 1];
  const char* rest;
  const size_t length = literal_run(compiled, run, sizeof run, &rest);
  if (!*rest) return std::strstr(subject, run) != nullptr;
  if (!length)
    return opens_with_repeat(compiled) ? search_past_runs(subject, compiled)
                                       : search_every_position(subject, compiled);
  // Every match begins with the run, so only its occurrences are tried, and
  // the walk goes on from the first element after it.
  for (const char* s = std::strstr(subject, run); s; s = std::strstr(s + 1, run)) {
    if (walk(s + length, rest)) return 1;
  }
  return 0;
}

// The end of the plain bytes that open a form.
inline const char* plain_literals_end(const char* compiled) {
  while (is_plain_literal(byte_at(compiled))) ++compiled;
  return compiled;
}

// search_regex for a form that does not open with "^", on a non-empty subject.
inline int search_unanchored(const char* subject, const char* compiled) {
  // A form of plain bytes alone is its own literal text (the empty form
  // too, which matches at once).
  if (!*plain_literals_end(compiled)) return std::strstr(subject, compiled) != nullptr;
  return search_by_run(subject, compiled);
}

// search_regex for a form that opens with "^", on a non-empty subject whose
// start is the subject start: "^" matches only there, after its white
// space, so one attempt decides.
inline int search_anchored(const char* subject, const char* compiled) {
  return walk_from(skip_white_space(subject), compiled + 1) != nullptr;
}

// For a form that opens with "^" and then `rest`, on a subject that is not
// empty: true when the subject's first byte alone shows that the walk from
// its start fails. It does when `rest` opens with a single literal that
// byte is not, and the byte is no white space for "^" to pass over (and,
// in a subject without NUL, not its end).
inline bool first_byte_refuses(const char* subject, const char* rest) {
  const Byte c = byte_at(subject);
  const Byte first = byte_at(rest);
  if (c == first || is_white_space(c) || !is_plain_literal(first)) return false;
  // A byte of 128 or more is a literal of its own only with no operator
  // after it; one below is a single literal whatever follows (walk).
  return first < kClosureMark || !is_operator(byte_at(rest + 1));
}

}  // namespace

void unset_subject_start() { subject_start = nullptr; }

void set_subject_start(const char* s) { subject_start = s; }

// The byte every match must begin with, or -1 when the form does not open
// with a single literal.
int first_literal(const char* p) {
  Byte literal;
  const char* end;
  // Under the closure mark the element may be absent, and a byte of 128 or
  // more is left out: its reading depends on what follows.
  if (byte_at(p) >= kClosureMark || !single_literal_at(p, &literal, &end)) return -1;
  return literal;
}

int class_contains(char ch, const char* bracket) {
  return class_has(static_cast<Byte>(ch), bracket + 1) ? 1 : 0;
}

int element_matches(char ch, const char* element) {
  Byte c = static_cast<Byte>(ch);
  if (c == 0) return 0;
  if (element_span(element).own_literal) return byte_at(element) == c;
  Byte kind = kind_of(byte_at(element));
  if (kind == kBracketOpen) return class_contains(ch, element);
  if (kind == kAnyCharacter) return 1;
  return kind == c;
}

const char* match_at(const char* s, const char* p) {
  if (!subject_start) subject_start = s;
  return walk(s, p);
}

int search_regex(const char* subject, const char* compiled) {
  subject_start = subject;
  int found = 0;
  if (!*subject) {
    // Only a form that opens with "^$" matches the empty subject.
    found = byte_at(compiled) == kStartAnchor && byte_at(compiled + 1) == kEndAnchor;
  } else if (!kFastPaths) {
    found = search_every_position(subject, compiled);
  } else if (byte_at(compiled) == kStartAnchor) {
    found = search_anchored(subject, compiled);
  } else {
    found = search_unanchored(subject, compiled);
  }
  subject_start = nullptr;
  return found;
}

int search_regex_sized(const char* subject, size_t length, const char* compiled) {
  if (!kFastPaths) return search_regex(subject, compiled);
  if (byte_at(compiled) == kStartAnchor && length > 0) {
    if (first_byte_refuses(subject, compiled + 1)) return 0;
    subject_start = subject;
    const int found = search_anchored(subject, compiled);
    subject_start = nullptr;
    return found;
  }
  const char* q = plain_literals_end(compiled);
  // The empty subject and the empty form keep search_regex's own rules.
  if (*q || q == compiled || length == 0) return search_regex(subject, compiled);
  return contains_literal(subject, length, compiled, static_cast<size_t>(q - compiled));
}

}  // namespace quib
