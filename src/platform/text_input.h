// Text inputs (the data files, standard input, the program text) are read
// in blocks straight from their descriptors, as bytes, and the readers fold
// a CR LF pair into one newline themselves, the same way everywhere. What
// differs is the end: the text files of Windows, as of the systems the
// dialect came from, end at a Ctrl-Z byte even when more bytes follow.
#pragma once
#include <cstddef>
#include <cstring>

namespace quib {

/// The end-of-text mark of the platform's text files (Ctrl-Z), or -1 where
/// text files have none.
#if defined(_WIN32)
inline constexpr int kTextEndMark = 0x1a;
#else
inline constexpr int kTextEndMark = -1;
#endif

/// How many bytes at the start of `block`, just read from a text input,
/// belong to the text: those before the end-of-text mark, or all of them.
/// When fewer than `length`, the input has ended and nothing after the
/// mark is to be read.
inline size_t text_bytes_in_block(const void* block, size_t length) {
  if constexpr (kTextEndMark < 0) return length;
  const void* mark = std::memchr(block, kTextEndMark, length);
  return mark
             ? static_cast<size_t>(static_cast<const char*>(mark) - static_cast<const char*>(block))
             : length;
}

}  // namespace quib
