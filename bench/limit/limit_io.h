/* The common part of the hand-written limit programs: what one record
 * costs when nothing but the work itself is done. Input is read in large
 * blocks and split in place, output goes into one big buffer written with
 * write(2), and a field is written exactly as quib's print writes it (a text
 * that looks numeric through "%f" of its single-precision number), so that
 * the bench can compare the two outputs byte for byte.
 *
 * Records end at a newline or a NUL byte (a carriage return before the
 * newline is dropped with it); a record at the end of the input without its
 * newline still counts. Fields are separated by runs of blanks
 * and tabs. Nothing here is a general interpreter: only the bench's data and
 * the two programs' needs are served, and anything beyond them (a record of
 * 2048 characters or more, a write error) ends the program with a message
 * and status 1. */
#ifndef QUIB_BENCH_LIMIT_IO_H
#define QUIB_BENCH_LIMIT_IO_H

#define _GNU_SOURCE /* memmem */

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { LIMIT_RECORD_MAX = 2047, LIMIT_BLOCK = 1 << 20, LIMIT_OUT = 1 << 20 };

static char limit_out[LIMIT_OUT];
static size_t limit_out_len;

static void limit_fail(const char* what) {
  fprintf(stderr, "limit: %s\n", what);
  exit(1);
}

static void limit_flush(void) {
  size_t done = 0;
  while (done < limit_out_len) {
    ssize_t n = write(1, limit_out + done, limit_out_len - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) limit_fail("write error");
    done += (size_t)n;
  }
  limit_out_len = 0;
}

/* Room for `n` more bytes; a record's output is far below the buffer. */
static inline char* limit_reserve(size_t n) {
  if (limit_out_len + n > LIMIT_OUT) limit_flush();
  return limit_out + limit_out_len;
}

static inline void limit_put(const char* s, size_t n) {
  memcpy(limit_reserve(n), s, n);
  limit_out_len += n;
}

static inline void limit_put_char(char c) {
  *limit_reserve(1) = c;
  limit_out_len += 1;
}

/* Optional sign, then digits and periods only, with at least one digit. */
static inline int limit_looks_numeric(const char* s, size_t n) {
  size_t i = 0;
  int digits = 0;
  if (n > 0 && (s[0] == '+' || s[0] == '-')) i = 1;
  for (; i < n; i++) {
    if (s[i] >= '0' && s[i] <= '9')
      digits = 1;
    else if (s[i] != '.')
      return 0;
  }
  return digits;
}

/* "%f" of a float widened to double. The float's 24-bit mantissa times
 * 10^6 (15625 * 2^6) needs at most 38 bits, so the scaled value is exact in
 * a double and rounding it to the nearest integer, ties to even, rounds as
 * printf does. Large or non-finite values go to printf itself. */
static inline void limit_put_number(float f) {
  double d = (double)f;
  double magnitude = fabs(d);
  if (!(magnitude < 1e12)) {
    char text[64];
    int n = snprintf(text, sizeof text, "%f", d);
    limit_put(text, (size_t)n);
    return;
  }
  uint64_t scaled = (uint64_t)nearbyint(magnitude * 1e6);
  uint64_t whole = scaled / 1000000;
  uint32_t fraction = (uint32_t)(scaled % 1000000);
  char digits[32];
  char* p = digits + sizeof digits;
  for (int i = 0; i < 6; i++) {
    *--p = (char)('0' + fraction % 10);
    fraction /= 10;
  }
  *--p = '.';
  do {
    *--p = (char)('0' + whole % 10);
    whole /= 10;
  } while (whole);
  if (signbit(d)) *--p = '-';
  limit_put(p, (size_t)(digits + sizeof digits - p));
}

/* A short decimal (at most seven digits, one period at most) read as strtof
 * reads it: both the digits and the power of ten are exact in a float, and
 * for such operands a double quotient rounded to float is the correctly
 * rounded result. Returns 0 to leave the text to strtof. */
static inline int limit_short_decimal(const char* s, size_t n, float* number) {
  static const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
  size_t i = 0;
  int negative = 0;
  if (n > 0 && (s[0] == '+' || s[0] == '-')) negative = s[i++] == '-';
  uint32_t digits = 0;
  int count = 0, decimals = 0, period = 0;
  for (; i < n; i++) {
    if (s[i] == '.') {
      if (period) return 0;
      period = 1;
    } else {
      if (++count > 7) return 0;
      digits = digits * 10 + (uint32_t)(s[i] - '0');
      decimals += period;
    }
  }
  if (count == 0) return 0;
  double x = (double)digits / powers[decimals];
  *number = (float)(negative ? -x : x);
  return 1;
}

/* A field as print writes it, then the blank that print puts after every
 * item. `number` is the field's remembered number: a numeric-looking text
 * that does not scan (two periods before the digits) keeps the old one.
 * The text is terminated in place for strtof; the byte after a field is a
 * separator or the record's end, never needed again. */
static inline void limit_put_field(char* s, size_t n, float* number) {
  if (s && limit_looks_numeric(s, n)) {
    if (!limit_short_decimal(s, n, number)) {
      char* end;
      s[n] = 0;
      float x = strtof(s, &end);
      if (end != s) *number = x;
    }
    limit_put_number(*number);
  } else if (s) {
    limit_put(s, n);
  }
  limit_put_char(' ');
}

static inline int limit_is_blank(char c) { return c == ' ' || c == '\t'; }

/* Calls `each(record, length)` for every record of standard input. The
 * record is followed by one writable byte. */
static void limit_each_record(void (*each)(char*, size_t)) {
  static char block[LIMIT_BLOCK + 1];
  size_t held = 0;
  for (;;) {
    ssize_t got = read(0, block + held, LIMIT_BLOCK - held);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) limit_fail("read error");
    size_t end = held + (size_t)got;
    size_t start = 0;
    for (size_t i = start; i < end;) {
      char* stop = memchr(block + i, '\n', end - i);
      size_t at = stop ? (size_t)(stop - block) : end;
      char* nul = memchr(block + i, 0, at - i);
      if (nul) at = (size_t)(nul - block);
      if (at == end && got > 0) break; /* the record's end is in the next block */
      /* A carriage return and line feed pair reads as one newline. */
      size_t length = at - start;
      if (stop && at == (size_t)(stop - block) && length > 0 && block[at - 1] == '\r') length--;
      if (length > LIMIT_RECORD_MAX) limit_fail("record too long");
      each(block + start, length);
      start = i = at + 1;
    }
    if (got == 0) break;
    memmove(block, block + start, end - start);
    held = end - start;
    if (held > LIMIT_RECORD_MAX) limit_fail("record too long");
  }
  limit_flush();
}

#endif
