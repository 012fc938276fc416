// Writing a run of bytes to a stdio stream with the least bookkeeping.
// Where the C library exposes the stream's put area (as it does for its own
// inline putc_unlocked), bytes that fit in the room left are copied there
// directly: exactly what putc_unlocked would do for each byte in turn.
// Anything else goes through fwrite.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace quib {

inline void write_bytes(std::FILE* stream, const char* bytes, size_t length) {
#if defined(__GLIBC__)
  if (static_cast<size_t>(stream->_IO_write_end - stream->_IO_write_ptr) >= length &&
      stream->_IO_write_ptr < stream->_IO_write_end) [[likely]] {
    std::memcpy(stream->_IO_write_ptr, bytes, length);
    stream->_IO_write_ptr += length;
    return;
  }
#endif
  fwrite_unlocked(bytes, 1, length, stream);
}

}  // namespace quib
