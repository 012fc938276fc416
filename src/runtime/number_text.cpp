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

namespace {

// Two digits at a time for the common whole numbers below 10^9.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits are counted first, so they go straight to their places.
size_t write_small_integer(uint32_t n, char* out) {
  // A few compares find the count of any value (fields are mostly short).
  size_t count;
  if (n < 100000) {
    count = n < 100 ? (n < 10 ? 1 : 2) : n < 1000 ? 3 : n < 10000 ? 4 : 5;
  } else {
    count = n < 10000000 ? (n < 1000000 ? 6 : 7) : n < 100000000 ? 8 : n < 1000000000 ? 9 : 10;
  }
  char* p = out + count;
  while (n >= 100) {
    uint32_t pair = (n % 100) * 2;
    n /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (n >= 10) {
    *--p = kDigitPairs[n * 2 + 1];
    *--p = kDigitPairs[n * 2];
  } else {
    *--p = static_cast<char>('0' + n);
  }
  return count;
}

}  // namespace

size_t format_fixed6(float x, char* out) {
  // Counters, field numbers and most sums are whole numbers.
  if (x > -1e9f && x < 1e9f && x == static_cast<float>(static_cast<int32_t>(x))) {
    size_t length = 0;
    int32_t whole = static_cast<int32_t>(x);
    if (std::signbit(x)) out[length++] = '-';  // -0 prints as -0.000000
    length += write_small_integer(static_cast<uint32_t>(whole < 0 ? -whole : whole), out + length);
    std::memcpy(out + length, ".000000", 8);
    return length + 7;
  }
  // Below 4e9, x * 10^6 is exact in a double (24 bits of x times the 14
  // odd bits of 10^6) and below 2^52, so adding and taking away 2^52 rounds
  // it to a whole number, ties to even: printf's rounding of the exact value.
  if (x > -4e9f && x < 4e9f) {
    const double scaled = std::fabs(static_cast<double>(x)) * 1e6;
    const double rounded = (scaled + 0x1p52) - 0x1p52;
    const auto units = static_cast<uint64_t>(rounded);
    size_t length = 0;
    if (std::signbit(x)) out[length++] = '-';  // printf keeps the sign of tiny negatives
    length += write_small_integer(static_cast<uint32_t>(units / 1000000), out + length);
    const auto decimals = static_cast<uint32_t>(units % 1000000);
    out[length] = '.';
    const uint32_t high = decimals / 10000, middle = decimals / 100 % 100, low = decimals % 100;
    std::memcpy(out + length + 1, kDigitPairs + high * 2, 2);
    std::memcpy(out + length + 3, kDigitPairs + middle * 2, 2);
    std::memcpy(out + length + 5, kDigitPairs + low * 2, 2);
    out[length + 7] = '\0';
    return length + 7;
  }
  if (!std::isfinite(x)) {
    int n = std::snprintf(out, 64, "%f", static_cast<double>(x));
    return n < 0 ? 0 : static_cast<size_t>(n);
  }
  return format_fixed(x, 6, out);
}

size_t format_fixed(float x, int precision, char* out) {
  static constexpr uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                              100000, 1000000, 10000000, 100000000, 1000000000};
  if (!std::isfinite(x) || precision < 0 || precision > 9) return 0;
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  size_t length = 0;
  if (bits >> 31) out[length++] = '-';  // printf keeps the sign of -0 and of tiny negatives
  const uint32_t biased = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & 0x7FFFFF;
  // x = mantissa * 2^exponent exactly.
  const uint64_t mantissa = biased ? (fraction | 0x800000) : fraction;
  const int exponent = biased ? static_cast<int>(biased) - 150 : -149;
  const uint64_t unit = kPowersOfTen[precision];

  unsigned __int128 integer;
  uint64_t decimals;
  if (exponent >= 0) {
    integer = static_cast<unsigned __int128>(mantissa) << exponent;  // below 2^128
    decimals = 0;
  } else {
    // The value times 10^precision, rounded to the nearest integer, ties to
    // even, as printf rounds the exact binary value.
    const uint64_t product = mantissa * unit;  // below 2^54
    const int shift = -exponent;
    uint64_t scaled = 0;  // past 2^63 the value is less than half a unit
    if (shift < 64) {
      scaled = product >> shift;
      uint64_t remainder = product & ((uint64_t{1} << shift) - 1);
      uint64_t half = uint64_t{1} << (shift - 1);
      if (remainder > half || (remainder == half && (scaled & 1))) ++scaled;
    }
    integer = scaled / unit;
    decimals = scaled % unit;
  }
  length += write_integer(integer, out + length);
  if (precision > 0) {
    out[length++] = '.';
    for (int i = precision - 1; i >= 0; --i) {
      out[length + i] = static_cast<char>('0' + decimals % 10);
      decimals /= 10;
    }
    length += precision;
  }
  out[length] = '\0';
  return length;
}

size_t fixed6_length(float x) {
  const double a = std::fabs(static_cast<double>(x));
  if (!(a < 1e15)) return 0;  // also infinities and NaNs
  // The integer part grows by one only when the fraction rounds up to the
  // next whole number at the sixth decimal, from 0.9999995 on. No float's
  // fraction is that decimal exactly; ones too close to call are left to
  // the formatter.
  uint64_t whole = static_cast<uint64_t>(a);
  const double fraction = a - static_cast<double>(whole);  // exact: 24 significant bits
  const double past_rounding = fraction - 0.9999995;
  if (past_rounding > -1e-9 && past_rounding < 1e-9) return 0;
  if (past_rounding > 0) ++whole;
  static constexpr uint64_t kPowers[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000};
  // Digits from the bit length (1233/4096 is just above log10(2)), then
  // corrected by one comparison.
  const int bits = 64 - __builtin_clzll(whole | 1);
  int digits = (bits * 1233) >> 12;
  if (whole >= kPowers[digits]) ++digits;
  if (digits == 0) digits = 1;
  return (std::signbit(x) ? 1 : 0) + static_cast<size_t>(digits) + 7;
}

}  // namespace quib
