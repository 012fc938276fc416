#include "scanner/program_text.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/exit.h"
#include "driver/program_source.h"
#include "platform/text_input.h"
#include "runtime/limits.h"
#include "scanner/scanner_messages.h"

namespace quib {
namespace {

// The two bytes after the valid data are always 0, so a stray look past the
// end sees a byte no rule accepts; a 0 inside the data is still program
// text, told apart by its position. The buffer doubles whenever a match
// fills it, so no token is limited by its size.
std::vector<char> buffer(kScanBufferSize + 2);
size_t valid = 0;        // bytes of program text in the buffer
size_t position = 0;     // where the next match or read_character starts
size_t match_start = 0;  // first byte of the match being scanned
bool source_ended = false;
// A CR at the end of a block waits for the next block to tell whether it
// is half of a CR LF pair.
bool held_cr = false;

size_t capacity() { return buffer.size() - 2; }

int source_fd() {
  if (program_source_fd < 0) program_source_fd = 0;
  return program_source_fd;
}

// Turns every CR LF pair in [from, valid) into LF.
void join_cr_lf(size_t from) {
  size_t out = from;
  for (size_t in = from; in < valid; ++in) {
    if (buffer[in] == '\r' && in + 1 < valid && buffer[in + 1] == '\n') continue;
    buffer[out++] = buffer[in];
  }
  valid = out;
}

// Moves the pending match to the front of the buffer and reads the next
// block behind it. False when the source has nothing more to give.
bool refill() {
  size_t moved = valid - match_start;
  std::memmove(buffer.data(), buffer.data() + match_start, moved);
  position -= match_start;
  match_start = 0;
  valid = moved;
  while (!source_ended && valid == moved) {
    size_t reserved = moved + 1 + (held_cr ? 1 : 0);
    if (reserved >= capacity()) buffer.resize(capacity() * 2 + 2);
    size_t room = std::min(kScanBlockSize, capacity() - reserved);
    size_t block_start = valid;
    if (held_cr) {
      buffer[valid++] = '\r';
      held_cr = false;
    }
    ssize_t got = read(source_fd(), buffer.data() + valid, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      fatal_errorf(kMsgReadError, program_source_name.c_str());
    }
    // Nothing after the end-of-text mark is read.
    const size_t text = text_bytes_in_block(buffer.data() + valid, static_cast<size_t>(got));
    if (text < static_cast<size_t>(got)) source_ended = true;
    if (text == 0) {
      source_ended = true;  // a held CR stays: it ends the text alone
      break;
    }
    valid += text;
    join_cr_lf(block_start);
    if (!source_ended && buffer[valid - 1] == '\r') {
      --valid;
      held_cr = true;
    }
  }
  buffer[valid] = buffer[valid + 1] = 0;
  return valid > moved;
}

}  // namespace

void begin_match() { match_start = position; }

int match_byte(int offset) {
  size_t at = static_cast<size_t>(offset);
  while (match_start + at >= valid) {
    if (source_ended || !refill()) return -1;
  }
  return static_cast<unsigned char>(buffer[match_start + at]);
}

std::string_view take_match(int length) {
  std::string_view text(buffer.data() + match_start, static_cast<size_t>(length));
  position = match_start + static_cast<size_t>(length);
  return text;
}

int read_character() {
  begin_match();
  int c = match_byte(0);
  if (c >= 0) ++position;
  return c;
}

// The byte just read is still in the buffer: read_character never refills
// past it, so stepping back is always possible.
void push_back() { --position; }

void reset_program_text() {
  valid = position = match_start = 0;
  source_ended = held_cr = false;
  buffer.assign(kScanBufferSize + 2, 0);
}

}  // namespace quib
