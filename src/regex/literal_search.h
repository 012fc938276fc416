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
// it: not the terminator, not an operator, and no kind (bit 7 cleared) that
// is an anchor, a bracket, "any" or the escape. So a byte of 128 or more
// whose kind is 0 or 4 to 10 is such a literal too.
constexpr bool plain(unsigned b) {
  const unsigned kind = b & 0x7F;
  if (b == 0 || is_operator_code(b)) return false;
  return kind != kStartAnchor && kind != kEndAnchor && kind != kBracketOpen &&
         kind != kAnyCharacter && kind != kEscapedByte;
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

/// The literal run that opens `compiled`: the bytes of its first single
/// literal elements (plain bytes and escapes, none followed by an operator),
/// written to `out` with a terminating 0, as many as `capacity` leaves room
/// for. Returns their count; `*rest` is set to the first element not taken.
/// No element taken can match the empty end of the subject.
size_t literal_run(const char* compiled, char* out, size_t capacity, const char** rest);

/// True when the `needle_length` (at least 1) bytes of `needle` occur in
/// the `length` bytes of `subject`. The subject is read up to 31 bytes
/// past its end (32 starts at a time), so that many must be readable there.
bool contains_literal(const char* subject, size_t length, const char* needle,
                      size_t needle_length);

}  // namespace quib
