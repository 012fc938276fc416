#include "records/record_reader.h"

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "driver/exit.h"
#include "platform/files.h"
#include "platform/text_input.h"
#include "records/byte_set.h"
#include "records/counter_text.h"
#include "records/fields.h"
#include "runtime/limits.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {
namespace {

// The input is read in large blocks and scanned in place, so a record costs
// a few table lookups per byte and no library call per character.
constexpr size_t kInputBlockSize = 64 * 1024;

struct Input {
  int fd = -1;
  std::string name;    // for the message of a read error; "CON": standard input
  bool ended = false;  // read(2) reported the end: do not ask again
  size_t pos = 0;
  size_t len = 0;
  // A record used where it lies is read 64 bytes at a time by the splitter.
  unsigned char block[kInputBlockSize + kRecordPadding];
};
Input input;

// The splitter reads the record 64 bytes at a time, so the buffer has room
// for a last read that starts just before the terminator.
char record[kMaxBuffer + kRecordPadding];
size_t length = 0;
// The current record: in `record`, or in the input block where it lies.
char* record_start = record;

// Wider than 16 bits so that long inputs count correctly.
int64_t nr_counter = 0;
// FNR counts from the NR count at which the current input began: one
// count moves for both.
int64_t fnr_base = 0;
int64_t fnr_count() { return nr_counter - fnr_base; }
bool pending_end = false;
CounterText fnr_text, nr_text;
// While neither counter is named, the NR count below which neither needs
// setting: the two move together, so one compare covers both. 0 while a
// counter is named, and from the start of each input, where FNR restarts.
bool counters_unnamed = false;
int64_t counters_quiet_until = 0;

// What each byte means while a record is read, derived from RS's text.
// `ends`: the byte ends the record (a character of RS, or NUL). `stops`: the
// fast scan must look at the byte (it ends the record, is a CR that may start
// a CR LF pair, or is a newline that may close a paragraph).
struct RecordSeparators {
  KeptText rs;
  bool paragraph = false;
  bool newline = false;  // RS is one newline
  bool fixed = false;    // no instruction names RS: the tables hold for the run
  bool unnamed = false;  // RS is unnamed (fixed once the tables are built)
  bool ends[256];
  ByteSet stops;
};
RecordSeparators separators;

#if defined(__SSE2__)
constexpr bool kWideLineSearch = true;
// 0xff for each of the 16 bytes from p that is a newline or NUL.
[[gnu::always_inline]] inline __m128i line_end_hits(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                      _mm_cmpeq_epi8(v, _mm_setzero_si128()));
}
[[gnu::always_inline]] inline uint32_t mask_of(__m128i hits) {
  return static_cast<uint32_t>(_mm_movemask_epi8(hits));
}
#else
constexpr bool kWideLineSearch = false;
#endif

#if defined(__SSE2__)
// The end of the line from `from` whose first 16 bytes hold none: its
// newline or NUL, or `end` where the line must take the general way.
[[gnu::always_inline]] inline const unsigned char* line_end_past_first_group(
    const unsigned char* from, const unsigned char* end) {
  // Each mask is shifted to its bytes' place in the line: its lowest bit
  // counts from `from`.
  if (const uint32_t m2 = mask_of(line_end_hits(from + 16)) << 16) return from + __builtin_ctz(m2);
  if (const uint64_t m3 = uint64_t{mask_of(line_end_hits(from + 32))} << 32)
    return from + __builtin_ctzll(m3);
  if (const uint64_t m4 = uint64_t{mask_of(line_end_hits(from + 48))} << 48)
    return from + __builtin_ctzll(m4);
  const unsigned char* p;
  for (const unsigned char* q = from + 64;; q += 64) {
    if (q >= end) return end;
    const __m128i a = line_end_hits(q), b = line_end_hits(q + 16);
    const __m128i c = line_end_hits(q + 32), d = line_end_hits(q + 48);
    if (mask_of(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) {
      const uint64_t m = uint64_t{mask_of(a)} | uint64_t{mask_of(b)} << 16 |
                         uint64_t{mask_of(c)} << 32 | uint64_t{mask_of(d)} << 48;
      p = q + __builtin_ctzll(m);
      break;
    }
  }
  // Only a line past its first 64 bytes can be too long.
  return static_cast<size_t>(p - from) < kMaxBuffer ? p : end;
}
#endif

// The line from `from` to its end `p` becomes the record, where it lies.
// False when the end is past the block's.
[[gnu::always_inline]] inline bool take_line(unsigned char* from, const unsigned char* p,
                                             const unsigned char* end) {
  const size_t span = static_cast<size_t>(p - from);
  if (p >= end) return false;
  size_t text = span;
  if (span && p[-1] == '\r' && *p == '\n') [[unlikely]]
    --text;
  from[text] = '\0';
  record_start = reinterpret_cast<char*>(from);
  length = text;
  input.pos += span + 1;
  return true;
}

// With RS a newline, a record that lies whole in the block ends at its
// first newline or NUL; a CR just before that newline is the CR of a CR LF
// pair, and a CR anywhere else stays in the record. The search looks for
// the two bytes only and settles the CR afterwards. Most lines end within
// their first 64 bytes, looked at 16 at a time; a longer one is searched 64
// bytes a step. The block's padding lets every step read up to 64 bytes
// past its end; a byte found there is not the record's end. False when the
// record must take the general way: it crosses the block's end or is too
// long.
[[gnu::always_inline]] inline bool read_line_in_block() {
#if defined(__SSE2__)
  unsigned char* from = input.block + input.pos;
  const unsigned char* end = input.block + input.len;
  // The first 64 bytes need no bound: a byte found past the end is
  // rejected by take_line, and none of them reads past the padding.
  const unsigned char* p;
  if (const uint32_t m = mask_of(line_end_hits(from))) {
    p = from + __builtin_ctz(m);
  } else {
    p = line_end_past_first_group(from, end);
  }
  return take_line(from, p, end);
#else
  return false;
#endif
}

// Whether the next record is read by the newline search at once: RS is an
// unnamed newline and no end of input is pending. One test per record in
// place of three; kept whenever one of them changes.
bool lines_ready = false;
void update_lines_ready() {
  lines_ready =
      kFastPaths && kWideLineSearch && separators.fixed && separators.newline && !pending_end;
}

// RS can change only between records, so it is looked at once per record;
// the tables are rebuilt only when its text has changed.
[[gnu::noinline]] void rebuild_separators(const char* rs) {
  separators.rs.keep(rs);
  separators.paragraph = rs[0] == '\0';
  separators.newline = rs[0] == '\n' && rs[1] == '\0';
  separators.fixed = separators.unnamed;
  update_lines_ready();
  std::memset(separators.ends, 0, sizeof separators.ends);
  for (const char* p = rs; *p; ++p) separators.ends[static_cast<unsigned char>(*p)] = true;
  separators.ends[0] = true;
  separators.stops.clear();
  for (int c = 0; c < 256; ++c) {
    if (separators.ends[c]) separators.stops.add(static_cast<unsigned char>(c));
  }
  separators.stops.add('\r');
  if (separators.paragraph) separators.stops.add('\n');
}

const RecordSeparators& current_separators() {
  if (kFastPaths && separators.fixed) return separators;
  const Value* rs = symbol_value(rs_symbol);
  if (!separators.rs.same_as(rs)) [[unlikely]]
    rebuild_separators(text_of(rs));
  return separators;
}

// A read that fails is not the end of the input: what was not read is lost.
[[noreturn, gnu::cold]] void read_failed() { fatal_errorf(kMsgReadError, input.name.c_str()); }

bool refill() {
  if (input.ended || input.fd < 0) return false;
  for (;;) {
    ssize_t n = read(input.fd, input.block, kInputBlockSize);
    if (n > 0) {
      const size_t text = text_bytes_in_block(input.block, static_cast<size_t>(n));
      // Nothing after the end-of-text mark is read.
      if (text < static_cast<size_t>(n)) input.ended = true;
      if (text == 0) return false;
      input.pos = 0;
      input.len = text;
      return true;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      read_failed();
    }
    input.ended = true;
    return false;
  }
}

// After a CR: consumes the LF of a CR LF pair, which reads as one newline.
bool take_newline_after_cr() {
  if (input.pos == input.len && !refill()) return false;
  if (input.block[input.pos] != '\n') return false;
  ++input.pos;
  return true;
}

// A blank line for paragraph mode: empty, or only spaces, tabs and the bytes
// 10 to 13, the characters the anchors of "^$" pass over.
bool is_blank_line(const char* line, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c != ' ' && (c < '\t' || c > '\r')) return false;
  }
  return true;
}

void close_current_input() {
  if (input.fd > STDIN_FILENO) close(input.fd);
  input.fd = -1;
}

}  // namespace

bool open_input(const char* name) {
  close_current_input();
  int fd = STDIN_FILENO;
  const bool standard_input = std::strcmp(name, "CON") == 0 || std::strcmp(name, "-") == 0;
  if (!standard_input) {
    do {
      fd = open_for_reading(name);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
  }
  input.fd = fd;
  input.name = standard_input ? "CON" : name;
  input.ended = false;
  input.pos = 0;
  input.len = 0;
  return true;
}

void note_unnamed_variables(bool nr, bool fnr, bool rs) {
  if (nr) nr_text.set_unnamed();
  if (fnr) fnr_text.set_unnamed();
  separators.unnamed = rs;
  counters_unnamed = nr && fnr;
}

void reset_input_counters() {
  fnr_base = nr_counter;
  counters_quiet_until = 0;
  pending_end = false;
  update_lines_ready();
}

namespace {
int read_record_slowly(const RecordSeparators& sep);
}  // namespace

int read_record() {
  if (lines_ready) {
    if (read_line_in_block()) return 1;
    return read_record_slowly(separators);
  }
  if (pending_end) return -1;
  const RecordSeparators& sep = current_separators();
  if (kFastPaths && kWideLineSearch && sep.newline) {
    if (read_line_in_block()) return 1;
    return read_record_slowly(sep);
  }
  // Most records lie whole in the block read last and end at a separator:
  // they are used where they lie, the separator's byte turned into the
  // terminator. A CR at the block's end may begin a CR LF pair, and a
  // paragraph ends only at a blank line: those take the general way.
  if (!sep.paragraph && input.pos < input.len) {
    unsigned char* from = input.block + input.pos;
    const unsigned char* end = input.block + input.len;
    // Mostly the stops are RS's one character, NUL and CR: searched inline.
    const unsigned char* found = sep.stops.compared_members() == 3
                                     ? sep.stops.find_first_with<3>(from, end)
                                     : sep.stops.find_first(from, end);
    unsigned char* p = from + (found - from);
    const size_t span = static_cast<size_t>(p - from);
    if (p < end && span < kMaxBuffer && !(*p == '\r' && p + 1 == end)) {
      unsigned char c = *p;
      size_t taken = 1;
      if (c == '\r' && p[1] == '\n') {
        c = '\n';
        taken = 2;
      }
      if (sep.ends[c]) {
        *p = '\0';
        record_start = reinterpret_cast<char*>(from);
        length = span;
        input.pos += span + taken;
        return 1;
      }
    }
  }
  return read_record_slowly(sep);
}

namespace {
// A record that crosses the end of the block, ends at its last byte, or
// ends a paragraph: gathered in the record buffer.
[[gnu::noinline]] int read_record_slowly(const RecordSeparators& sep) {
  record_start = record;
  size_t n = 0;
  size_t line_start = 0;
  bool at_end = false;
  for (;;) {
    if (input.pos == input.len && !refill()) {
      at_end = true;
      break;
    }
    const unsigned char* from = input.block + input.pos;
    const unsigned char* end = input.block + input.len;
    const unsigned char* p = sep.stops.find_first(from, end);
    size_t span = static_cast<size_t>(p - from);
    if (span) {
      if (n + span >= kMaxBuffer) fatal_error(kMsgRecordOverflow);
      std::memcpy(record + n, from, span);
      n += span;
      input.pos += span;
      if (p == end) continue;
    }
    unsigned char c = *p;
    ++input.pos;
    if (c == '\r' && take_newline_after_cr()) c = '\n';
    if (sep.ends[c]) break;  // the separator is dropped
    record[n++] = static_cast<char>(c);
    // Checked before a blank line can end the record, so the terminator
    // always has its byte.
    if (n >= kMaxBuffer) fatal_error(kMsgRecordOverflow);
    if (c == '\n' && sep.paragraph) {
      if (is_blank_line(record + line_start, n - 1 - line_start)) break;
      line_start = n;
    }
  }
  record[n] = '\0';
  length = n;
  if (at_end) {
    if (n == 0) return -1;
    pending_end = true;
    update_lines_ready();
  }
  return 1;
}

// FNR and NR take the counts of the record just read. Returns 0, what
// next_record returns for a record.
[[gnu::noinline]] int count_records() {
  if (!nr_symbol) nr_symbol = lookup_symbol("NR");
  const int64_t fnr_counter = fnr_count();
  fnr_text.count(fnr_symbol, fnr_counter);
  nr_text.count(nr_symbol, nr_counter);
  if (kFastPaths && counters_unnamed) {
    counters_quiet_until = std::min(nr_text.quiet_end(nr_counter),
                                    nr_counter + (fnr_text.quiet_end(fnr_counter) - fnr_counter));
  }
  return 0;
}

// A line read the quick way that the quick split does not take: split the
// general way, as next_record splits any record. Returns 0.
[[gnu::noinline]] int split_line_read() {
  record_text_pending(length);
  split_record();
  if (kFastPaths && nr_counter < counters_quiet_until) return 0;
  return count_records();
}

}  // namespace

namespace {
// A record read, counted, and split the general way; the fields a getline
// held are settled. Returns what next_record returns.
int split_record_read() {
  record_text_pending(length);
  split_record();
  if (fields_held) settle_held_fields(true);
  if (kFastPaths && nr_counter < counters_quiet_until) return 0;
  return count_records();
}

// next_record_generally once the fields still waiting are held.
[[gnu::noinline]] int read_after_hold() {
  if (read_record() < 0) {
    if (fields_held) settle_held_fields(false);
    return 1;
  }
  ++nr_counter;
  return split_record_read();
}

// A getline's read of a line while fields of the last record still wait.
// A line read where it lies in the block overwrites none of the old
// record's bytes, which then need no copy: only a read that refills the
// block or gathers the record in the record buffer may.
[[gnu::noinline]] int next_line_holding() {
  hold_pending_fields_in_place();
  if (!fields_held) return read_after_hold();
  if (!read_line_in_block()) {
    keep_held_bytes();
    return read_after_hold();
  }
  ++nr_counter;
  if (length - 1 < 63 && split_quickly_holding()) {
    if (nr_counter < counters_quiet_until) return 0;
    return count_records();
  }
  return split_record_read();
}

// Any record next_record does not read the quick way.
[[gnu::noinline]] int next_record_generally() {
  // getline reads a record while the fields of the last one may still wait
  // for their texts in the record buffer.
  if (field_texts_pending) {
    if (lines_ready) return next_line_holding();
    hold_pending_fields();
  }
  return read_after_hold();
}
}  // namespace

namespace {
#if defined(__SSE2__)
// next_record's quick way for a line whose end, the lowest bit of
// `line_ends`, lies in its first 16 bytes: split by one compare of them.
// Out of line, so that the way of longer lines keeps its registers.
[[gnu::noinline]] int next_short_line(unsigned char* from, uint32_t line_ends) {
  if (!take_line(from, from + __builtin_ctz(line_ends), input.block + input.len))
    return next_record_generally();
  ++nr_counter;
  if (length != 0 && split_quickly_in_first_group()) {
    if (nr_counter < counters_quiet_until) return 0;
    return count_records();
  }
  return split_line_read();
}
#endif
}  // namespace

int next_record() {
  // Mostly the record follows a cleared one, is a line that lies whole in
  // the block, and is split the quick way. This function holds that way
  // alone, so that it keeps no register for the others.
#if defined(__SSE2__)
  if (lines_ready && !field_texts_pending) {
    unsigned char* from = input.block + input.pos;
    if (const uint32_t m = mask_of(line_end_hits(from))) return next_short_line(from, m);
    const unsigned char* end = input.block + input.len;
    const unsigned char* p = line_end_past_first_group(from, end);
    if (take_line(from, p, end)) {
      ++nr_counter;
      if (length - 1 < 63 && split_quickly()) {
        if (nr_counter < counters_quiet_until) return 0;
        return count_records();
      }
      return split_line_read();
    }
  }
#endif
  return next_record_generally();
}

const char* record_text() { return record_start; }
size_t record_length() { return length; }

}  // namespace quib
