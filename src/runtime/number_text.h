// The "%f" text of a single-precision number, exactly as C's printf("%f")
// writes the number widened to double, without going through printf.
#pragma once
#include <cstddef>

namespace quib {

/// Writes the text into `out` (at least 64 bytes) and returns its length.
size_t format_fixed6(float x, char* out);

}  // namespace quib
