// The "%f" text of a single-precision number, exactly as C's printf("%f")
// writes the number widened to double, without going through printf.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quib {

/// Writes the text into `out` (at least 64 bytes) and returns its length.
size_t format_fixed6(float x, char* out);
/// The length format_fixed6 gives x, found without writing the text; 0
/// for the rare numbers it cannot tell cheaply (not finite, huge, or a
/// fraction within a hair of rounding up), which must be formatted.
size_t fixed6_length(float x);

/// The number of decimal digits of n (1 for 0).
[[gnu::always_inline]] inline size_t decimal_digits(uint32_t n) {
  if (n < 100000) return n < 100 ? (n < 10 ? 1 : 2) : n < 1000 ? 3 : n < 10000 ? 4 : 5;
  return n < 10000000 ? (n < 1000000 ? 6 : 7) : n < 100000000 ? 8 : n < 1000000000 ? 9 : 10;
}
/// fixed6_length of a whole number below 10^9 in magnitude, found by a few
/// compares; 0 for any other number.
[[gnu::always_inline]] inline size_t whole_fixed6_length(float x) {
  if (!(x > -1e9f && x < 1e9f)) return 0;
  const auto whole = static_cast<int32_t>(x);
  if (static_cast<float>(whole) != x) return 0;
  const uint32_t n = whole < 0 ? 0u - static_cast<uint32_t>(whole) : static_cast<uint32_t>(whole);
  // -0 has its sign written too.
  return (std::signbit(x) ? 1 : 0) + decimal_digits(n) + 7;
}

// Powers of ten from 10^0 to 10^15, exact as doubles.
inline constexpr double kPowersOfTen15[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/// Whether x's text has `was_length`, the length of the text of `was`,
/// decided without formatting; false also when it cannot tell cheaply.
/// Inline: set_number asks it for every result of arithmetic.
[[gnu::always_inline]] inline bool keeps_fixed6_length(float was, size_t was_length, float x) {
  const bool negative = std::signbit(was);
  if (std::signbit(x) != negative) return false;
  const size_t digits = was_length - 7 - (negative ? 1 : 0);
  if (digits < 1 || digits > 15) return false;
  // From 10^(d-1) (0 for one digit) up to 10^d - 1, a number has d digits
  // before the period whatever the rounding at the sixth decimal.
  const double a = std::fabs(static_cast<double>(x));
  return a < kPowersOfTen15[digits] - 1 && (digits == 1 || a >= kPowersOfTen15[digits - 1]);
}
/// printf("%.<precision>f") of x widened to double, for a finite x and a
/// precision of 0 to 9; 0 (nothing written) otherwise.
size_t format_fixed(float x, int precision, char* out);

}  // namespace quib
