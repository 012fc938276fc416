// The literal runs of compiled forms. A form that opens with single literal
// elements can match only where their bytes occur in the subject, and a form
// made of nothing else matches exactly there, so a search can look for those
// bytes with the C library's string scan rather than walk the form at every
// position.
#pragma once

#include <array>
#include <cstddef>

#include "regex/regex.h"

namespace quib {

namespace literal_detail {

constexpr bool is_operator_code(unsigned b) { return b == kStar || b == kQuestion || b == kPlus; }

// A byte the matcher reads as a literal of itself when no operator follows
// it: not the terminator, not an operator, and below 128 no anchor, bracket
// or "any". A byte of 128 or more is itself too, except 131, which is a
// bracket expression under an operator when one follows the bracket's end.
constexpr bool plain(unsigned b) {
  if (b == 0 || is_operator_code(b)) return false;
  if (b >= kClosureMark) return b != (kBracketOpen | kClosureMark);
  return b != kStartAnchor && b != kEndAnchor && b != kBracketOpen && b != kAnyCharacter;
}

inline constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> table{};
  for (unsigned b = 0; b < 256; ++b) table[b] = plain(b);
  return table;
}();

}  // namespace literal_detail

/// True for a byte of a compiled form that, with no operator after it, is a
/// single literal element matching exactly that byte.
inline bool is_plain_literal(unsigned char b) { return literal_detail::kPlain[b]; }

/// True when the element at `p` stands for one byte only, whatever follows
/// it: a plain byte, or a bracket expression of one member (as the compiler
/// writes the literals that would read as codes). Sets the byte and the end
/// of the element; whether an operator follows is for the caller to see.
inline bool single_literal_at(const char* p, unsigned char* literal, const char** end) {
  const auto at = [p](int i) { return static_cast<unsigned char>(p[i]); };
  if (is_plain_literal(at(0))) {
    *literal = at(0);
    *end = p + 1;
    return true;
  }
  if (at(0) != kBracketOpen) return false;
  if (at(1) == kRangeItem && at(2) && at(2) == at(3) && at(4) == kBracketClose) {
    *literal = at(2);
    *end = p + 5;
    return true;
  }
  if (at(1) && at(1) != kBracketClose && at(1) != kRangeItem && at(1) != kNegationItem &&
      at(2) == kBracketClose) {
    *literal = at(1);
    *end = p + 3;
    return true;
  }
  return false;
}

/// The literal run that opens `compiled`: the bytes of its first single
/// literal elements (see single_literal_at, none followed by an operator),
/// written to `out` with a terminating 0, as many as `capacity` leaves room
/// for. Returns their count; `*rest` is set to the first element not taken.
/// No element taken can match the empty end of the subject.
size_t literal_run(const char* compiled, char* out, size_t capacity, const char** rest);

/// True when the `needle_length` (at least 1) bytes of `needle` occur in
/// the `length` bytes of `subject`. The subject is read up to 31 bytes
/// past its end (32 starts at a time), so that many must be readable there.
bool contains_literal(const char* subject, size_t length, const char* needle, size_t needle_length);

}  // namespace quib
