// One print statement's output, gathered so that it reaches the stream in
// a single write instead of one stdio call per item and separator. A piece
// that does not fit sends what is gathered first, and send() lets a caller
// write to the stream itself in between, so the stream receives the same
// bytes in the same order as if every piece had been written on its own.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/heap.h"

namespace quib {

class OutputLine {
 public:
  explicit OutputLine(std::FILE* stream) : stream_(stream), end_(buffer_) {}
  OutputLine(const OutputLine&) = delete;
  OutputLine& operator=(const OutputLine&) = delete;

  void put_char(char c) {
    if (end_ == buffer_ + kSize) send();
    *end_++ = c;
  }

  /// Appends the terminated text held in the heap text block `block`. The
  /// block's capacity bounds the text, so its length need not be measured
  /// before it is copied.
  void put_block_text(Ref block) {
    const char* text = text_at(block);
    const size_t capacity = heap_text_capacity(block);
    if (capacity > room()) {
      send();
      if (capacity > kSize) {
        fputs_unlocked(text, stream_);
        return;
      }
    }
    end_ = copy_terminated(text, text + capacity, end_);
  }

  /// Room for `size` bytes at the end of the line, to be filled by the
  /// caller and then kept with commit().
  char* reserve(size_t size) {
    if (size > room()) send();
    return end_;
  }
  void commit(size_t size) { end_ += size; }

  /// Writes what is gathered to the stream; the owner calls it last.
  void send() {
    if (end_ != buffer_) fwrite_unlocked(buffer_, 1, static_cast<size_t>(end_ - buffer_), stream_);
    end_ = buffer_;
  }

 private:
  static constexpr size_t kSize = 4096;

  size_t room() const { return static_cast<size_t>(buffer_ + kSize - end_); }

  // Copies the text before the first NUL, which lies before `block_end`,
  // eight bytes at a time while a whole word stays inside the block. A word
  // is stored whole, so `to` needs room for block_end - from bytes.
  static char* copy_terminated(const char* from, const char* block_end, char* to) {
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
  char* end_;
};

}  // namespace quib
