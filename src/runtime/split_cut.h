// Where split cuts a text: elements end at the first character of the
// separator, and white space around them is dropped. The walk is shared by
// the split that fills an array and the one that only counts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/fast_paths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quib {

/// Blank, tab, line feed, vertical tab, form feed and carriage return.
inline bool is_split_white(char c) {
  constexpr uint64_t kWhite = uint64_t{1} << ' ' | uint64_t{1} << '\t' | uint64_t{1} << '\n' |
                              uint64_t{1} << '\v' | uint64_t{1} << '\f' | uint64_t{1} << '\r';
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && (kWhite >> byte & 1);
}

inline const char* skip_split_white(const char* p) {
  while (is_split_white(*p)) ++p;
  return p;
}

/// The first byte from `q` on that is `c` or the terminator. Every byte
/// before `limit` may be read, and the terminator lies before it: the bytes
/// are compared 16 at a time while a whole vector lies before `limit`.
[[gnu::always_inline]] inline const char* find_split_cut(const char* q, char c, const char* limit) {
#if defined(__SSE2__)
  if (kFastPaths) {
    const __m128i cs = _mm_set1_epi8(c), zero = _mm_setzero_si128();
    while (limit - q >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const auto hits = static_cast<uint32_t>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cs), _mm_cmpeq_epi8(bytes, zero))));
      if (hits) return q + __builtin_ctz(hits);
      q += 16;
    }
  }
#endif
  while (*q != '\0' && *q != c) ++q;
  return q;
}

/// Walks the text at `text` up to its terminator and hands each element to
/// `element(start, length)`, in order: leading white space is skipped; an
/// element that starts with `c` is empty; any other runs up to and
/// including the character followed by `c` or the end. The cut moves past
/// the separator and the white space after it. The bytes from `text` up to
/// `limit` may be read; the terminator lies before it. Returns the count.
template <class Element>
[[gnu::always_inline]] inline int cut_split_text(const char* text, const char* limit, char c,
                                                 Element&& element) {
  const char* p = skip_split_white(text);
  int count = 0;
  while (*p != '\0') {
    const char* q = *p == c ? p : find_split_cut(p + 1, c, limit);
    ++count;
    element(p, static_cast<size_t>(q - p));
    if (*q != '\0') ++q;  // past the separator
    p = skip_split_white(q);
  }
  return count;
}

}  // namespace quib
