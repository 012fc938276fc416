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
