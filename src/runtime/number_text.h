// The "%f" text of a single-precision number, exactly as C's printf("%f")
// writes the number widened to double, without going through printf.
#pragma once
#include <cstddef>

namespace quib {

/// Writes the text into `out` (at least 64 bytes) and returns its length.
size_t format_fixed6(float x, char* out);
/// The length format_fixed6 gives x, found without writing the text; 0
/// for the rare numbers it cannot tell cheaply (not finite, huge, or a
/// fraction within a hair of rounding up), which must be formatted.
size_t fixed6_length(float x);
/// printf("%.<precision>f") of x widened to double, for a finite x and a
/// precision of 0 to 9; 0 (nothing written) otherwise.
size_t format_fixed(float x, int precision, char* out);

}  // namespace quib
