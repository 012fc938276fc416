// The regular-expression dialect: a one-pass compiler into a 0-terminated
// byte string of element codes, and a greedy matcher that never backtracks.
//
// Compiled form, element by element (bytes outside brackets):
//   1            start anchor "^"
//   2            end anchor "$"
//   3 items 4    bracket expression
//   7            any character "."
//   8 / 9 / 10   operator "*" / "?" / "+" applying to the element before it
//   other b      the literal byte b
//   0            end of the compiled form
// An element followed by an operator carries the closure mark, bit 7, in its
// first byte (the literal, the 7 or the opening 3).
//
// Items inside brackets:
//   5 lo hi      the range lo..hi (bounds are positional, so stored raw)
//   6            negation marker: the items after it exclude the character
//   other b      the member b
//
// The matcher reads every form byte for byte in this one way, whether it
// came from the compiler or is a text used as a pattern (a string given to
// sub, gsub or match), so the compiler has no escape of its own: a literal
// that would read as a code is written as a bracket expression of that one
// member. Those are the bytes 1 to 10, and the bytes 129, 130, 131 and 135,
// whose low seven bits are a code; a member 4, 5 or 6 is written as the
// range from the byte to itself. So "\t" compiles to 3, 9, 4.
//
// A byte of 128 or more is an element under the closure mark only when an
// operator follows that element; otherwise it is the literal byte itself,
// in a compiled form and in a text alike, so Latin-1 text used as a pattern
// matches itself. A literal of 128 or more under an operator is therefore
// written as a bracket expression too: "\xE9*" compiles to 131, 0xE9, 4, 8.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quib {

// ORDER REGEX CODES: the matcher and the compiler share these numbers.
inline constexpr uint8_t kStartAnchor = 1;
inline constexpr uint8_t kEndAnchor = 2;
inline constexpr uint8_t kBracketOpen = 3;
inline constexpr uint8_t kBracketClose = 4;
inline constexpr uint8_t kRangeItem = 5;
inline constexpr uint8_t kNegationItem = 6;
inline constexpr uint8_t kAnyCharacter = 7;
inline constexpr uint8_t kStar = 8;
inline constexpr uint8_t kQuestion = 9;
inline constexpr uint8_t kPlus = 10;
inline constexpr uint8_t kClosureMark = 0x80;

/// Compiles `pattern`; returns the shared result block (valid until the
/// next call; callers copy it) or null after the AWKCMP01E report.
const char* compile_regex(const char* pattern);
/// 1 if the compiled form matches somewhere in the subject, else 0.
int search_regex(const char* subject, const char* compiled);
/// As search_regex, for a subject of `length` bytes, none of them NUL,
/// terminated, and with 31 more readable bytes after its end: a form of
/// plain literals is then looked for 32 positions at a time.
int search_regex_sized(const char* subject, size_t length, const char* compiled);
/// Matches the whole compiled form exactly at `s`: the end of the match,
/// or null.
const char* match_at(const char* s, const char* compiled);
/// Forgets the subject start, so the next match_at sets it.
void unset_subject_start();
/// Makes `s` the subject start, where "^" matches.
void set_subject_start(const char* s);
/// The byte every match of the compiled form must begin with, or -1 when
/// the form does not open with a single literal. Positions holding another
/// byte can be passed over without an attempt.
int first_literal(const char* compiled);
/// 1 if the character matches the one element that begins at `element` (a
/// literal, any character or a bracket expression).
int element_matches(char c, const char* element);
/// 1 if the character matches the bracket expression that opens at `bracket`.
int class_contains(char c, const char* bracket);

}  // namespace quib
