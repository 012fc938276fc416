// Putting bytes into a stdio stream with the least bookkeeping. The
// interpreter has one thread, so the stream's lock is skipped where the C
// library lets it be.
//
// glibc: bytes that fit in the room left in the stream's put area are
// copied there directly, exactly what its inline putc_unlocked would do for
// each byte in turn; anything else goes through the unlocked calls.
// Elsewhere (the Windows C runtime): the plain calls, and the runtime's own
// inline put of one byte. On Windows the streams are in text mode either
// way: the runtime turns each newline into CR LF when it writes the buffer.
//
// Each returns false when the stream did not take everything.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "runtime/text_bytes.h"

namespace quib {

inline bool put_bytes(std::FILE* stream, const char* bytes, size_t length) {
#if defined(__GLIBC__)
  if (static_cast<size_t>(stream->_IO_write_end - stream->_IO_write_ptr) >= length &&
      stream->_IO_write_ptr < stream->_IO_write_end) [[likely]] {
    std::memcpy(stream->_IO_write_ptr, bytes, length);
    stream->_IO_write_ptr += length;
    return true;
  }
  return fwrite_unlocked(bytes, 1, length, stream) == length;
#else
  return std::fwrite(bytes, 1, length, stream) == length;
#endif
}

/// Puts the terminated text `text`.
inline bool put_text(std::FILE* stream, const char* text) {
#if defined(__GLIBC__)
  return fputs_unlocked(text, stream) != EOF;
#else
  return std::fputs(text, stream) != EOF;
#endif
}

inline bool put_byte(std::FILE* stream, char c) {
#if defined(__GLIBC__)
  return putc_unlocked(c, stream) != EOF;
#elif defined(_WIN32)
  return _putc_nolock(c, stream) != EOF;
#else
  return std::putc(c, stream) != EOF;
#endif
}

/// Where bytes may be stored straight into the stream's put area: its next
/// free byte, with the room after it in `*room`; null where the C library
/// offers no such room (a stream without a buffer, or line-buffered, or
/// any other C library than glibc's). Bytes stored there belong to the
/// stream once put_area_advance passes them, and are overwritten by any
/// other write to the stream before that.
inline char* put_area(std::FILE* stream, size_t* room) {
#if defined(__GLIBC__)
  char* at = stream->_IO_write_ptr;
  if (at < stream->_IO_write_end) {
    *room = static_cast<size_t>(stream->_IO_write_end - at);
    return at;
  }
#else
  (void)stream;
#endif
  *room = 0;
  return nullptr;
}

/// Hands the stream the bytes stored in its put area up to `end`, which
/// lies in the room put_area gave.
inline void put_area_advance(std::FILE* stream, char* end) {
#if defined(__GLIBC__)
  stream->_IO_write_ptr = end;
#else
  (void)stream;
  (void)end;
#endif
}

/// Puts the `length` bytes at `bytes`, then `separator` and `terminator`,
/// each unless it is NUL: a print statement's line of one item.
[[gnu::always_inline]] inline bool put_line(std::FILE* stream, const char* bytes, size_t length,
                                            char separator, char terminator) {
#if defined(__GLIBC__)
  char* at = stream->_IO_write_ptr;
  if (static_cast<size_t>(stream->_IO_write_end - at) >= length + 2 && at < stream->_IO_write_end)
      [[likely]] {
    move_bytes(at, bytes, length);  // most lines are short: no library call
    at += length;
    *at = separator;
    at += separator != '\0';
    *at = terminator;
    stream->_IO_write_ptr = at + (terminator != '\0');
    return true;
  }
#endif
  return put_bytes(stream, bytes, length) && (!separator || put_byte(stream, separator)) &&
         (!terminator || put_byte(stream, terminator));
}

/// The number of bytes put_padded_line may read from its text, whatever
/// its length up to this: the text must be followed by readable bytes.
inline constexpr size_t kPaddedLineRead = 32;

/// put_line for a text of which kPaddedLineRead bytes may be read however
/// short it is: a line of a text that short, with room for all of them in
/// the put area, is copied as one block of that size, its bytes after the
/// text being free room that the separators and later writes overwrite.
/// False, with nothing put, where that needs more than the one copy.
[[gnu::always_inline]] inline bool put_padded_line_at_once(std::FILE* stream, const char* bytes,
                                                           size_t length, char separator,
                                                           char terminator) {
#if defined(__GLIBC__)
  char* at = stream->_IO_write_ptr;
  if (length <= kPaddedLineRead &&
      stream->_IO_write_end - at >= std::ptrdiff_t{kPaddedLineRead + 2}) [[likely]] {
    std::memcpy(at, bytes, kPaddedLineRead);
    at += length;
    *at = separator;
    at += separator != '\0';
    *at = terminator;
    stream->_IO_write_ptr = at + (terminator != '\0');
    return true;
  }
#else
  (void)stream, (void)bytes, (void)length, (void)separator, (void)terminator;
#endif
  return false;
}

}  // namespace quib
