#include "regex/replace_all.h"

#include <cstdlib>

#include "regex/literal_search.h"
#include "regex/regex.h"
#include "runtime/fast_paths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quib {

namespace {

using Byte = unsigned char;

inline Byte byte_at(const char* p) { return static_cast<Byte>(*p); }
inline bool is_operator_byte(Byte b) { return b == kStar || b == kQuestion || b == kPlus; }

// Where the next occurrence of the literal starts in [from, end), or null.
const char* find_literal(const char* from, const char* end, const LiteralPattern& literal) {
  const size_t length = literal.length;
  while (static_cast<size_t>(end - from) >= length) {
    // Only positions with room for the whole string can start it.
    const size_t starts = static_cast<size_t>(end - from) - length + 1;
    from = static_cast<const char*>(std::memchr(from, literal.bytes[0], starts));
    if (!from) return nullptr;
    if (length == 1 || std::memcmp(from + 1, literal.bytes + 1, length - 1) == 0) return from;
    ++from;
  }
  return nullptr;
}

}  // namespace

const char* find_first_literal(const char* text, size_t length, const LiteralPattern& literal) {
  return find_literal(text, text + length, literal);
}

namespace {

// Writes the `length` bytes of `text` to `out` with every `from` turned into
// `to`; true if there was any.
[[gnu::noinline]] bool swap_byte(const char* text, size_t length, char from, char to, char* out) {
  bool any = false;
  size_t i = 0;
#if defined(__SSE2__)
  if (length >= 16) {
    const __m128i wanted = _mm_set1_epi8(from);
    const __m128i replacement = _mm_set1_epi8(to);
    __m128i hits = _mm_setzero_si128();
    // The last block may overlap the one before it; rewriting a byte from
    // the text again gives the same result.
    for (;; i += 16) {
      if (i > length - 16) i = length - 16;
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i hit = _mm_cmpeq_epi8(bytes, wanted);
      const __m128i result =
          _mm_or_si128(_mm_and_si128(hit, replacement), _mm_andnot_si128(hit, bytes));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
      hits = _mm_or_si128(hits, hit);
      if (i == length - 16) break;
    }
    return _mm_movemask_epi8(hits) != 0;
  }
#endif
  for (; i < length; ++i) {
    const bool hit = text[i] == from;
    out[i] = hit ? to : text[i];
    any |= hit;
  }
  return any;
}

// replace_literal for every other literal: copies the text between the
// occurrences and the replacement for each.
[[gnu::noinline]] bool replace_occurrences(const char* text, size_t text_length,
                                           const LiteralPattern& literal, const char* replacement,
                                           size_t replacement_length, WorkArea& out) {
  const char* end = text + text_length;
  const size_t length = literal.length;
  const char* at = find_literal(text, end, literal);
  if (!at) return false;
  if (replacement_length == length) {
    // The result is as long as the text: copy it whole, then overwrite
    // each occurrence in place.
    char* result = out.extend(text_length);
    std::memcpy(result, text, text_length);
    do {
      std::memcpy(result + (at - text), replacement, length);
      at = find_literal(at + length, end, literal);
    } while (at);
    return true;
  }
  const char* copied = text;
  do {
    out.append(copied, static_cast<size_t>(at - copied));
    out.append(replacement, replacement_length);
    copied = at + length;
    at = find_literal(copied, end, literal);
  } while (at);
  out.append(copied, static_cast<size_t>(end - copied));
  return true;
}

}  // namespace

WorkArea::~WorkArea() { std::free(data_); }

// Out of line: callers stay small on the path that needs no growth.
[[gnu::noinline]] void WorkArea::grow(size_t at_least) {
  size_t capacity = capacity_ ? capacity_ * 2 : 256;
  while (capacity < at_least) capacity *= 2;
  char* data = static_cast<char*>(std::realloc(data_, capacity));
  if (!data) std::abort();
  data_ = data;
  capacity_ = capacity;
}

bool read_literal_pattern(const char* compiled, LiteralPattern* out) {
  if (!kFastPaths) return false;  // every form goes to the matcher
  size_t length = 0;
  for (const char* p = compiled; *p;) {
    if (length == LiteralPattern::kLongest) return false;
    // Every element must stand for one byte, and no operator byte may
    // follow it: one would repeat it or, at the subject's end, make it
    // optional.
    unsigned char literal;
    const char* end;
    if (!single_literal_at(p, &literal, &end) || is_operator_byte(byte_at(end))) return false;
    out->bytes[length++] = static_cast<char>(literal);
    p = end;
  }
  out->length = length;
  return length > 0;  // the empty form matches the empty text everywhere
}

bool replace_matches(const char* text, const char* compiled, const char* replacement,
                     WorkArea& out) {
  const size_t replacement_length = std::strlen(replacement);
  bool found = false;
  const char* copied = text;  // everything before this is in the work area
  const char* i = text;
  set_subject_start(text);
  // Positions that cannot start a match are passed over by the fast path.
  const int literal = kFastPaths ? first_literal(compiled) : -1;
  while (*i) {
    if (literal >= 0) {
      i = std::strchr(i, literal);
      if (!i) break;
    }
    const char* e = match_at(i, compiled);
    if (!e) {
      ++i;
      continue;
    }
    found = true;
    out.append(copied, static_cast<size_t>(i - copied));
    out.append(replacement, replacement_length);
    if (e == i) {
      // An empty match: keep the character here and move on, so that the
      // same empty match is not found again at the same place.
      *out.extend(1) = *i;
      ++e;
    }
    copied = i = e;
  }
  unset_subject_start();
  if (found) out.append(copied, std::strlen(copied));
  return found;
}

void replace_literal_in_place(char* text, size_t length, const LiteralPattern& literal,
                              char replacement) {
  // Each byte is read before it is written, and a byte written twice where
  // the last block overlaps the one before it is written the same.
  swap_byte(text, length, literal.bytes[0], replacement, text);
}

void swap_bytes(const char* text, size_t length, char from, char to, char* out) {
  swap_byte(text, length, from, to, out);
}

bool replace_literal(const char* text, size_t text_length, const LiteralPattern& literal,
                     const char* replacement, WorkArea& out) {
  if (swaps_one_byte(literal, replacement)) {
    return swap_byte(text, text_length, literal.bytes[0], *replacement, out.extend(text_length));
  }
  return replace_occurrences(text, text_length, literal, replacement, std::strlen(replacement),
                             out);
}

}  // namespace quib
