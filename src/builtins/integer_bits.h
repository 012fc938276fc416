// The dialect's integers are 16 bits wide: a number is truncated toward
// zero and only its low 16 bits are kept (70000 becomes 4464).
#pragma once
#include <cmath>
#include <cstdint>

#include "runtime/fast_paths.h"

namespace quib {

/// The low 16 bits of `x` truncated toward zero; 0 for infinities and NaN.
inline uint16_t low_16_bits(float x) {
  // Within 32 bits the conversion itself truncates, and keeps the same low
  // bits as the reduction below.
  if (kFastPaths && x > -2147483648.0f && x < 2147483648.0f)
    return static_cast<uint16_t>(static_cast<int32_t>(x));
  if (!std::isfinite(x)) return 0;
  // fmod keeps the low bits exact where a cast of a huge float would be
  // undefined: the difference is a multiple of 65536.
  double reduced = std::fmod(std::trunc(static_cast<double>(x)), 65536.0);
  return static_cast<uint16_t>(static_cast<int32_t>(reduced));
}
inline int16_t to_int16(float x) { return static_cast<int16_t>(low_16_bits(x)); }

}  // namespace quib
