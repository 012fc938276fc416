#include "runtime/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quib {
namespace {

// Digits of an unsigned integer, most significant first. Values that fit
// 64 bits (all but the largest floats) avoid 128-bit division.
size_t write_integer(unsigned __int128 n, char* out) {
  char digits[48];
  size_t count = 0;
  while (n > UINT64_MAX) {
    digits[count++] = static_cast<char>('0' + static_cast<int>(n % 10));
    n /= 10;
  }
  uint64_t small = static_cast<uint64_t>(n);
  do {
    digits[count++] = static_cast<char>('0' + small % 10);
    small /= 10;
  } while (small != 0);
  for (size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
  return count;
}

}  // namespace

size_t format_fixed6(float x, char* out) {
  if (!std::isfinite(x)) {
    int n = std::snprintf(out, 64, "%f", static_cast<double>(x));
    return n < 0 ? 0 : static_cast<size_t>(n);
  }
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  size_t length = 0;
  if (bits >> 31) out[length++] = '-';  // printf keeps the sign of -0 and of tiny negatives
  const uint32_t biased = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & 0x7FFFFF;
  // x = mantissa * 2^exponent exactly.
  const uint64_t mantissa = biased ? (fraction | 0x800000) : fraction;
  const int exponent = biased ? static_cast<int>(biased) - 150 : -149;

  unsigned __int128 integer;
  uint32_t decimals;
  if (exponent >= 0) {
    integer = static_cast<unsigned __int128>(mantissa) << exponent;  // below 2^128
    decimals = 0;
  } else {
    // The value times 10^6, rounded to the nearest integer, ties to even, as
    // printf rounds the exact binary value.
    const uint64_t product = mantissa * 1000000;  // below 2^44
    const int shift = -exponent;
    uint64_t scaled = 0;  // past 2^63 the value is less than half a unit
    if (shift < 64) {
      scaled = product >> shift;
      uint64_t remainder = product & ((uint64_t{1} << shift) - 1);
      uint64_t half = uint64_t{1} << (shift - 1);
      if (remainder > half || (remainder == half && (scaled & 1))) ++scaled;
    }
    integer = scaled / 1000000;
    decimals = static_cast<uint32_t>(scaled % 1000000);
  }
  length += write_integer(integer, out + length);
  out[length++] = '.';
  for (int i = 5; i >= 0; --i) {
    out[length + i] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  length += 6;
  out[length] = '\0';
  return length;
}

}  // namespace quib
