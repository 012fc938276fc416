// The parts of substr and index that the fused steps share with the
// built-ins' bodies: which bytes substr takes, and where index finds its
// text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "builtins/integer_bits.h"
#include "runtime/fast_paths.h"
#include "runtime/value.h"

namespace quib {

/// The bytes of a substr result: where they start and how many.
struct TextSpan {
  const char* text;
  size_t length;
};

/// to_int16(x), the conversion's own answer taken where it is not the
/// one it gives for a number out of its range: every number strictly
/// between -2^31 and 2^31 converts to its truncation.
[[gnu::always_inline]] inline int16_t start_or_count(float x) {
#if defined(__SSE2__)
  if (kFastPaths) {
    const int32_t truncated = _mm_cvttss_si32(_mm_set_ss(x));
    if (truncated != INT32_MIN) [[likely]]
      return static_cast<int16_t>(static_cast<uint16_t>(truncated));
  }
#endif
  return to_int16(x);
}

/// The part of the `size` bytes at `text` from the start that m's number
/// gives, as many bytes as n's gives (the rest without n). m and n (if
/// given) look numeric.
[[gnu::always_inline]] inline TextSpan substr_span(const char* text, size_t size, const Value* m,
                                                   const Value* n) {
  // A start below 1 counts as 1; one past the end leaves the empty rest.
  int start = start_or_count(m->number);
  if (start < 1) start = 1;
  size_t skip = static_cast<size_t>(start - 1) < size ? static_cast<size_t>(start - 1) : size;
  size_t take = size - skip;
  if (n) {
    // A negative count, read as unsigned, exceeds any rest: the whole rest.
    uint16_t count = static_cast<uint16_t>(start_or_count(n->number));
    if (count <= take) take = count;
  }
  return {text + skip, take};
}

/// index of the texts s and t: the offset of t's first occurrence in s,
/// counted from 0, so that one at the very start reads the same as none.
[[gnu::always_inline]] inline uint32_t index_position(const char* s, const char* t) {
  const char* found = std::strstr(s, t);
  return found ? static_cast<uint32_t>(found - s) : 0;
}

/// index_position(s, t) for an s of `length` bytes without a terminator
/// among them, followed by at least 15 readable bytes (a text in the
/// record buffer), and a t of one or two bytes: the starts where t's first
/// and last bytes both stand are found 16 at a time. Needles of other
/// lengths ask index_position.
[[gnu::always_inline]] inline uint32_t index_position_padded(const char* s, size_t length,
                                                             const char* t) {
#if defined(__SSE2__)
  if (kFastPaths) {
    if (!t[0]) return 0;  // the empty needle is found at the start
    const size_t n = t[1] ? 2 : 1;
    if (n == 2 && t[2]) [[unlikely]]
      return index_position(s, t);
    if (n > length) return 0;
    // Every start from 0 to last_start is a candidate. The sifts run on
    // while a candidate is left, so a load reaches at most 15 bytes past
    // the text; a start beyond last_start is never one, and the first
    // found is the lowest.
    const size_t last_start = length - n;
    // One load spreads both bytes: the first over the low half, the last
    // over the high half, each then over the whole.
    const auto byte = [](char c) { return static_cast<uint32_t>(static_cast<unsigned char>(c)); };
    __m128i both = _mm_cvtsi32_si128(static_cast<int>(byte(t[0]) | byte(t[n - 1]) << 8));
    both = _mm_unpacklo_epi8(both, both);
    both = _mm_unpacklo_epi16(both, both);
    const __m128i first = _mm_shuffle_epi32(both, 0x00);
    const __m128i last = _mm_shuffle_epi32(both, 0x55);
    for (size_t at = 0;; at += 16) {
      const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
      const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + n - 1));
      if (const auto starts = static_cast<uint32_t>(_mm_movemask_epi8(
              _mm_and_si128(_mm_cmpeq_epi8(h, first), _mm_cmpeq_epi8(l, last))))) {
        const size_t start = at + static_cast<size_t>(__builtin_ctz(starts));
        return start <= last_start ? static_cast<uint32_t>(start) : 0;
      }
      if (at + 16 > last_start) return 0;
    }
  }
#endif
  static_cast<void>(length);
  return index_position(s, t);
}

}  // namespace quib
