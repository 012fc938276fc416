// Writing a run of bytes to a stdio stream with the least bookkeeping.
// Where the C library exposes the stream's put area (as it does for its own
// inline putc_unlocked), bytes that fit in the room left are copied there
// directly: exactly what putc_unlocked would do for each byte in turn.
// Anything else goes through fwrite, whose result is checked: a stream that
// cannot take the bytes ends the run.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace quib {

/// Ends the run with AWKRUN80E, naming what `stream` writes to: "standard
/// output", or the file of the redirected statement being executed.
/// `stream` is only compared, never used, so it may be closed already.
[[noreturn, gnu::cold]] void output_failed(const std::FILE* stream);

inline void write_bytes(std::FILE* stream, const char* bytes, size_t length) {
#if defined(__GLIBC__)
  if (static_cast<size_t>(stream->_IO_write_end - stream->_IO_write_ptr) >= length &&
      stream->_IO_write_ptr < stream->_IO_write_end) [[likely]] {
    std::memcpy(stream->_IO_write_ptr, bytes, length);
    stream->_IO_write_ptr += length;
    return;
  }
#endif
  if (fwrite_unlocked(bytes, 1, length, stream) != length) output_failed(stream);
}

}  // namespace quib
