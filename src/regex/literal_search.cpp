// The literal run that opens a compiled form.
#include "regex/literal_search.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quib {

namespace {

using Byte = unsigned char;

inline Byte byte_at(const char* p) { return static_cast<Byte>(*p); }

}  // namespace

size_t literal_run(const char* p, char* out, size_t capacity, const char** rest) {
  size_t n = 0;
  while (n + 1 < capacity) {
    Byte literal;
    const char* next;
    if (!single_literal_at(p, &literal, &next)) break;
    // An operator after the element repeats it (with the closure mark) or is
    // passed over (without): either way the run of single literals ends.
    if (literal_detail::is_operator_code(byte_at(next))) break;
    out[n++] = static_cast<char>(literal);
    p = next;
  }
  out[n] = '\0';
  *rest = p;
  return n;
}

bool contains_literal(const char* subject, size_t length, const char* needle,
                      size_t needle_length) {
  if (needle_length > length) return false;
  // Every start from 0 to last_start is a candidate.
  const size_t last_start = length - needle_length;
#if defined(__SSE2__)
  // A start is worth comparing only where both the needle's first and its
  // last byte are in place: 32 starts are sifted with four loads.
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[needle_length - 1]);
  const auto sift = [&](const char* heads) {
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heads));
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heads + needle_length - 1));
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(h, first), _mm_cmpeq_epi8(t, last))));
  };
  for (size_t at = 0; at <= last_start; at += 32) {
    uint32_t starts = sift(subject + at) | sift(subject + at + 16) << 16;
    if (last_start - at < 31) starts &= (uint32_t{2} << (last_start - at)) - 1;
    for (; starts; starts &= starts - 1) {
      const size_t start = at + static_cast<size_t>(__builtin_ctz(starts));
      if (needle_length <= 2 ||
          std::memcmp(subject + start + 1, needle + 1, needle_length - 2) == 0)
        return true;
    }
  }
  return false;
#else
  for (size_t start = 0; start <= last_start; ++start) {
    if (std::memcmp(subject + start, needle, needle_length) == 0) return true;
  }
  return false;
#endif
}

}  // namespace quib
