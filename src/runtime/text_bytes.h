// Byte moves and length measures for the short texts that VALUEs copy on
// every record: inline, so that a copy of a field-sized text costs a few
// loads and stores instead of two library calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quib {

/// memmove of `n` bytes, at most 16: overlapping chunks from the two
/// ends, all read before any is written. The sizes are tried from the
/// smallest chunk that covers them, so most field-sized texts take one test.
inline void move_short_bytes(char* dest, const char* src, size_t n) {
  if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + n - 8, 8);
    std::memcpy(dest, &head, 8);
    std::memcpy(dest + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, src, 4);
    std::memcpy(&tail, src + n - 4, 4);
    std::memcpy(dest, &head, 4);
    std::memcpy(dest + n - 4, &tail, 4);
  } else if (n > 0) {
    // One to three bytes: the first, the middle (or first again), the last.
    const char first = src[0], middle = src[n / 2], last = src[n - 1];
    dest[0] = first;
    dest[n / 2] = middle;
    dest[n - 1] = last;
  }
}

/// memmove of `n` bytes. Up to 64 bytes move as overlapping chunks from
/// the two ends, all read before any is written, so overlapping ranges come
/// out as memmove leaves them.
inline void move_bytes(char* dest, const char* src, size_t n) {
#if defined(__SSE2__)
  const auto load = [](const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  const auto store = [](char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  if (n > 64) {
    std::memmove(dest, src, n);
  } else if (n > 32) {
    const __m128i head0 = load(src), head1 = load(src + 16);
    const __m128i tail0 = load(src + n - 32), tail1 = load(src + n - 16);
    store(dest, head0);
    store(dest + 16, head1);
    store(dest + n - 32, tail0);
    store(dest + n - 16, tail1);
  } else if (n > 16) {
    const __m128i head = load(src), tail = load(src + n - 16);
    store(dest, head);
    store(dest + n - 16, tail);
  } else
#endif
      if (n > 16) {
    std::memmove(dest, src, n);
  } else {
    move_short_bytes(dest, src, n);
  }
}

/// strnlen: the length of the text at the start of a buffer of `size`
/// bytes, or `size` when the buffer holds no terminator. Only the buffer's
/// own bytes are read, several at a time.
[[gnu::always_inline]] inline size_t text_length_within(const char* text, size_t size) {
  size_t k = 0;
#if defined(__SSE2__)
  if (size >= 16) {
    const __m128i zero = _mm_setzero_si128();
    const auto zeros_at = [&](const char* p) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
    };
    // Most texts end in the first 32 bytes, tested in one step; then 16
    // bytes a step while they lie inside the buffer, then its last 16 bytes,
    // of which the ones already seen are shifted out.
    if (size >= 32) {
      if (const uint32_t zeros = zeros_at(text) | zeros_at(text + 16) << 16) {
        return static_cast<size_t>(__builtin_ctz(zeros));
      }
      k = 32;
    }
    for (; k + 16 <= size; k += 16) {
      if (const uint32_t zeros = zeros_at(text + k))
        return k + static_cast<size_t>(__builtin_ctz(zeros));
    }
    if (k == size) return size;
    const uint32_t zeros = zeros_at(text + size - 16) >> (16 - (size - k));
    return zeros ? k + static_cast<size_t>(__builtin_ctz(zeros)) : size;
  }
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Eight bytes at a time: the lowest high bit of (w - 0x01..) & ~w marks
  // the first zero byte exactly (borrows only pass beyond a zero byte).
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  for (; k + 8 <= size; k += 8) {
    uint64_t w;
    std::memcpy(&w, text + k, 8);
    if (const uint64_t zeros = (w - kOnes) & ~w & kHighs) {
      return k + static_cast<size_t>(__builtin_ctzll(zeros)) / 8;
    }
  }
  if (k + 4 <= size) {
    uint32_t w;
    std::memcpy(&w, text + k, 4);
    if (const uint32_t zeros = (w - 0x01010101u) & ~w & 0x80808080u) {
      return k + static_cast<size_t>(__builtin_ctz(zeros)) / 8;
    }
    k += 4;
  }
#endif
  while (k < size && text[k] != '\0') ++k;
  return k;
}

}  // namespace quib
