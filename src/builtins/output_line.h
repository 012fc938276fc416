// One print statement's output, gathered so that it reaches the stream in
// a single write instead of one stdio call per item and separator: straight
// into the stream's put area where the C library lets it and the line fits
// there, else in a buffer of its own. A piece that does not fit sends what
// is gathered first, and send() lets a caller write to the stream itself in
// between, so the stream receives the same bytes in the same order as if
// every piece had been written on its own.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "builtins/stream_write.h"
#include "runtime/heap.h"

namespace quib {

class OutputLine {
 public:
  explicit OutputLine(std::FILE* stream) : stream_(stream) {
    size_t room = 0;
    if (char* area = put_area(stream, &room)) {
      direct_ = true;
      end_ = area;
      limit_ = area + room;
    } else {
      end_ = buffer_;
      limit_ = buffer_ + kSize;
    }
  }
  OutputLine(const OutputLine&) = delete;
  OutputLine& operator=(const OutputLine&) = delete;

  /// Room for `size` bytes (at most kMaxPiece + 1) at the end of the line,
  /// to be filled by the caller and then kept with commit().
  char* reserve(size_t size) {
    if (size > static_cast<size_t>(limit_ - end_)) [[unlikely]]
      make_room(size);
    return end_;
  }
  void commit(char* new_end) { end_ = new_end; }

  /// Appends the terminated text held in the heap text block `block`, and
  /// then `separator` unless it is NUL. The block's capacity bounds the
  /// text, so its length need not be measured before it is copied.
  [[gnu::always_inline]] void put_block_text(Ref block, char separator) {
    const char* text = text_at(block);
    const size_t capacity = heap_text_capacity(block);
    if (capacity >= kMaxPiece) [[unlikely]] {
      send();
      write_text(stream_, text);
      end_ = put_separator(separator, reserve(1));
      return;
    }
    char* at = reserve(capacity + 1);
    end_ = put_separator(separator, copy_terminated(text, text + capacity, at));
  }

  /// Appends the `length` bytes at `text`, then `separator` unless it is NUL.
  [[gnu::always_inline]] void put_text(const char* text, size_t length, char separator) {
    if (length >= kMaxPiece) [[unlikely]] {
      send();
      write_bytes(stream_, text, length);
      end_ = put_separator(separator, reserve(1));
      return;
    }
    char* at = reserve(length + 1);
    std::memcpy(at, text, length);
    end_ = put_separator(separator, at + length);
  }

  /// Writes `c` at `at` unless it is NUL; returns the end of what is written.
  static char* put_separator(char c, char* at) {
    *at = c;
    return at + (c != '\0');
  }

  /// Writes what is gathered to the stream; the owner calls it last, and
  /// a caller that writes to the stream itself calls it first.
  void send() {
    hand_over();
    end_ = limit_ = nullptr;  // the next reserve finds room anew
  }

  static constexpr size_t kMaxPiece = 4096;

 private:
  static constexpr size_t kSize = kMaxPiece + 1;

  // What is gathered goes to the stream: the put area's bytes are passed
  // to it, the own buffer's written.
  void hand_over() {
    if (direct_) {
      put_area_advance(stream_, end_);
    } else if (end_ != buffer_) {
      write_bytes(stream_, buffer_, static_cast<size_t>(end_ - buffer_));
    }
  }

  // After what is gathered has gone to the stream: the put area if `size`
  // bytes fit there, else the own buffer, empty.
  [[gnu::noinline]] void make_room(size_t size) {
    if (end_) hand_over();
    size_t room = 0;
    char* area = put_area(stream_, &room);
    direct_ = area && room >= size;
    end_ = direct_ ? area : buffer_;
    limit_ = direct_ ? area + room : buffer_ + kSize;
  }

  // Copies the text before the first NUL, which lies before `block_end`,
  // a word at a time while a whole word stays inside the block. Words are
  // stored whole, so `to` needs room for block_end - from bytes.
  static char* copy_terminated(const char* from, const char* block_end, char* to) {
#if defined(__SSE2__)
    while (block_end - from >= 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), chunk);
      const int nul_bits = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_setzero_si128()));
      if (nul_bits) return to + std::countr_zero(static_cast<unsigned>(nul_bits));
      from += 16;
      to += 16;
    }
#endif
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t kLowBits = 0x0101010101010101u;
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    while (block_end - from >= 8) {
      uint64_t word;
      std::memcpy(&word, from, 8);
      std::memcpy(to, &word, 8);
      // The lowest flagged byte is the first NUL; flags above it may be false.
      const uint64_t nul_flags = (word - kLowBits) & ~word & kHighBits;
      if (nul_flags) return to + (std::countr_zero(nul_flags) >> 3);
      from += 8;
      to += 8;
    }
    while (*from) *to++ = *from++;
    return to;
  }

  // One statement's output at a time: print does not run program code
  // while it writes, so no second line can start before this one ends.
  static inline char buffer_[kSize];
  std::FILE* stream_;
  bool direct_ = false;  // end_ and limit_ lie in the stream's put area
  char* end_;
  char* limit_;
};

}  // namespace quib
