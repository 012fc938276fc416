// A set of byte values, searched many bytes at a time. Records and fields
// are found by the few bytes that end them (RS's characters, FS's), so the
// readers compare 16 bytes per step against each member where the set is
// small, and fall back to one table lookup per byte where it is not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quib {

class ByteSet {
 public:
  ByteSet() { clear(); }

  void clear() {
    std::memset(table_, 0, sizeof table_);
    count_ = 0;
  }
  void add(unsigned char c) {
    if (table_[c]) return;
    table_[c] = true;
    if (count_ < kWideMembers) members_[count_] = c;
    ++count_;
#if defined(__SSE2__)
    // Each member repeated across a vector; a set of fewer than four
    // members repeats its first, which changes no comparison's result.
    for (int i = 0; i < kWideMembers; ++i) {
      splats_[i] = _mm_set1_epi8(static_cast<char>(members_[i < count_ ? i : 0]));
    }
#endif
  }

  /// The first byte in [p, end) that is in the set, or end.
  [[gnu::noinline]] const unsigned char* find_first(const unsigned char* p,
                                                    const unsigned char* end) const {
#if defined(__SSE2__)
    switch (count_) {
      case 1:
        return find_first_wide<1>(p, end);
      case 2:
        return find_first_wide<2>(p, end);
      case 3:
        return find_first_wide<3>(p, end);
      case 4:
        return find_first_wide<4>(p, end);
      default:
        break;
    }
#endif
    return find_first_narrow(p, end);
  }

  /// Bit i is set when p[i] is in the set, for the 64 bytes from p (all
  /// of which must be readable).
  uint64_t mask64(const unsigned char* p) const { return mask(p, 64); }
  /// As mask64, for the 32 bytes from p; the higher bits are 0.
  uint64_t mask32(const unsigned char* p) const { return mask(p, 32); }

  /// The number of members that the masks compare a vector against (1 to
  /// 4), or 0 where they look each byte up in the table. A loop that
  /// takes many masks asks once and passes it to mask_with.
  int compared_members() const {
#if defined(__SSE2__)
    return count_ <= kWideMembers ? count_ : 0;
#else
    return 0;
#endif
  }
  /// find_first, inline, for a set whose compared_members() is `members`.
  template <int members>
  [[gnu::always_inline]] const unsigned char* find_first_with(const unsigned char* p,
                                                              const unsigned char* end) const {
#if defined(__SSE2__)
    if constexpr (members > 0) return find_first_wide<members>(p, end);
#endif
    return find_first_narrow(p, end);
  }
  /// The mask of the first n (16, 32 or 64) bytes, for a set whose
  /// compared_members() is `members`.
  template <int members>
  [[gnu::always_inline]] uint64_t mask_with(const unsigned char* p, int n) const {
#if defined(__SSE2__)
    if constexpr (members > 0) return wide_mask<members>(p, n);
#endif
    return table_mask(p, n);
  }

 private:
  static constexpr int kWideMembers = 4;

  const unsigned char* find_first_narrow(const unsigned char* p, const unsigned char* end) const {
    while (p < end && !table_[*p]) ++p;
    return p;
  }

  // The mask of the `n` (32 or 64) bytes from p. The number of members is
  // looked at once, not at every 16 bytes.
  uint64_t mask(const unsigned char* p, int n) const {
#if defined(__SSE2__)
    // The usual FS, a blank and a tab, is settled at one compare.
    if (count_ == 2) [[likely]]
      return wide_mask<2>(p, n);
    switch (count_) {
      case 1:
        return wide_mask<1>(p, n);
      case 2:
        return wide_mask<2>(p, n);
      case 3:
        return wide_mask<3>(p, n);
      case 4:
        return wide_mask<4>(p, n);
      default:
        break;
    }
#endif
    return table_mask(p, n);
  }

#if defined(__SSE2__)
  // Compares 16 bytes against the first `members` vectors, one per member:
  // a byte of 0xff for each byte in the set.
  template <int members>
  [[gnu::always_inline]] __m128i hits16(const unsigned char* p) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_cmpeq_epi8(v, splats_[0]);
    if constexpr (members >= 2) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, splats_[1]));
    if constexpr (members >= 3) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, splats_[2]));
    if constexpr (members >= 4) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, splats_[3]));
    return hits;
  }
  template <int members>
  [[gnu::always_inline]] uint32_t mask16(const unsigned char* p) const {
    return static_cast<uint32_t>(_mm_movemask_epi8(hits16<members>(p)));
  }
  template <int members>
  [[gnu::always_inline]] uint64_t wide_mask(const unsigned char* p, int n) const {
    uint64_t m = mask16<members>(p);
    if (n == 16) return m;
    m |= uint64_t{mask16<members>(p + 16)} << 16;
    if (n == 64) {
      m |= uint64_t{mask16<members>(p + 32)} << 32 | uint64_t{mask16<members>(p + 48)} << 48;
    }
    return m;
  }
  // Most searches end within their first 64 bytes, which are looked at 16
  // at a time; a longer one goes on 64 bytes a step, with one test of the
  // four compares together.
  template <int members>
  [[gnu::always_inline]] const unsigned char* find_first_wide(const unsigned char* p,
                                                              const unsigned char* end) const {
    if (end - p >= 64) {
      if (uint32_t m = mask16<members>(p)) return p + __builtin_ctz(m);
      if (uint32_t m = mask16<members>(p + 16)) return p + 16 + __builtin_ctz(m);
      if (uint32_t m = mask16<members>(p + 32)) return p + 32 + __builtin_ctz(m);
      if (uint32_t m = mask16<members>(p + 48)) return p + 48 + __builtin_ctz(m);
      p += 64;
    }
    for (; end - p >= 64; p += 64) {
      const __m128i a = hits16<members>(p), b = hits16<members>(p + 16);
      const __m128i c = hits16<members>(p + 32), d = hits16<members>(p + 48);
      if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) {
        const uint64_t m = uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(a))} |
                           uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(b))} << 16 |
                           uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(c))} << 32 |
                           uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(d))} << 48;
        return p + __builtin_ctzll(m);
      }
    }
    for (; end - p >= 16; p += 16) {
      if (uint32_t m = mask16<members>(p)) return p + __builtin_ctz(m);
    }
    return find_first_narrow(p, end);
  }
  __m128i splats_[kWideMembers];
#endif

  uint64_t table_mask(const unsigned char* p, int n) const {
    uint64_t m = 0;
    for (int i = 0; i < n; ++i) m |= uint64_t{table_[p[i]]} << i;
    return m;
  }

  bool table_[256];
  int count_ = 0;
  unsigned char members_[kWideMembers] = {};
};

}  // namespace quib
