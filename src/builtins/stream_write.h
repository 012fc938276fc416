// Writing to the output streams: the bytes go in through the platform's
// fastest way (platform/stream_write.h), and a stream that cannot take them
// ends the run.
#pragma once
#include <cstddef>
#include <cstdio>

#include "platform/stream_write.h"

namespace quib {

/// Ends the run with AWKRUN80E, naming what `stream` writes to: "standard
/// output", or the file of the redirected statement being executed.
/// `stream` is only compared, never used, so it may be closed already.
[[noreturn, gnu::cold]] void output_failed(const std::FILE* stream);

inline void write_bytes(std::FILE* stream, const char* bytes, size_t length) {
  if (!put_bytes(stream, bytes, length)) [[unlikely]]
    output_failed(stream);
}

/// Writes the terminated text `text`.
inline void write_text(std::FILE* stream, const char* text) {
  if (!put_text(stream, text)) [[unlikely]]
    output_failed(stream);
}

inline void write_byte(std::FILE* stream, char c) {
  if (!put_byte(stream, c)) [[unlikely]]
    output_failed(stream);
}

/// Writes the `length` bytes at `bytes`, then `separator` and `terminator`,
/// each unless it is NUL.
[[gnu::always_inline]] inline void write_line(std::FILE* stream, const char* bytes, size_t length,
                                              char separator, char terminator) {
  if (!put_line(stream, bytes, length, separator, terminator)) [[unlikely]]
    output_failed(stream);
}

}  // namespace quib
