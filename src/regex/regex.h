// The regular-expression dialect: a one-pass compiler into a 0-terminated
// byte string of element codes, and a greedy matcher that never backtracks.
//
// Compiled form, element by element (bytes outside brackets):
//   1            start anchor "^"
//   2            end anchor "$"
//   3 items 4    bracket expression
//   7            any character "."
//   8 / 9 / 10   operator "*" / "?" / "+" applying to the element before it
//   16 b         the literal byte b (see kEscapedByte below)
//   other b      the literal byte b
//   0            end of the compiled form
// An element followed by an operator carries the closure mark, bit 7, in its
// first byte (the literal, the 7, the opening 3, or the 16 of an escape).
//
// Items inside brackets:
//   5 lo hi      the range lo..hi (bounds are positional, so stored raw)
//   6            negation marker: the items after it exclude the character
//   16 b         the member b
//   other b      the member b
//
// Literal bytes that would be read as codes are escaped with kEscapedByte:
// outside brackets the bytes 1 to 10, 16 and 128 to 255 (bit 7 would read as
// the closure mark); inside brackets the bytes 1 to 10 and 16. The escape
// keeps the form a 0-terminated byte string and matches exactly that byte,
// so "\t" compiles to 16, 9 and "é" to 16, 233.
//
// The matcher also runs on texts that never went through the compiler (a
// string used as the pattern of sub, gsub or match): it reads them byte for
// byte, so their printable characters match as a plain substring. A byte of
// 128 or more that stands for a literal and has no operator after it is that
// literal byte itself, so Latin-1 text used as a pattern matches itself too.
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
inline constexpr uint8_t kEscapedByte = 16;  // DLE, "data link escape": the next byte is literal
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
/// literal, an escaped literal, any character or a bracket expression).
int element_matches(char c, const char* element);
/// 1 if the character matches the bracket expression that opens at `bracket`.
int class_contains(char c, const char* bracket);

}  // namespace quib
