// split: a text cut into the elements 1, 2, ... of an array at the first
// character of a separator, with white space around elements dropped.
#include <cstdint>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "builtins/arguments.h"
#include "builtins/builtins.h"
#include "builtins/count_result.h"
#include "runtime/array.h"
#include "runtime/fast_paths.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"

namespace quib {
namespace {

// Blank, tab, line feed, vertical tab, form feed and carriage return.
bool is_white(char c) {
  constexpr uint64_t kWhite = uint64_t{1} << ' ' | uint64_t{1} << '\t' | uint64_t{1} << '\n' |
                              uint64_t{1} << '\v' | uint64_t{1} << '\f' | uint64_t{1} << '\r';
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && (kWhite >> byte & 1);
}

const char* skip_white(const char* p) {
  while (is_white(*p)) ++p;
  return p;
}

// The first byte from `q` on that is `c` or the terminator. Every byte
// before `limit` may be read, and the terminator lies before it: the bytes
// are compared 16 at a time while a whole vector lies before `limit`.
[[gnu::always_inline]] inline const char* find_cut(const char* q, char c, const char* limit) {
#if defined(__SSE2__)
  if (kFastPaths) {
    const __m128i cs = _mm_set1_epi8(c), zero = _mm_setzero_si128();
    while (limit - q >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const auto hits = static_cast<uint32_t>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cs), _mm_cmpeq_epi8(bytes, zero))));
      if (hits) return q + __builtin_ctz(hits);
      q += 16;
    }
  }
#endif
  while (*q != '\0' && *q != c) ++q;
  return q;
}

// Cuts the text at `text`, up to its terminator, into the elements of the array that `a`
// names (only counts them without one), at the first character of
// `separator`'s text, and leaves the count in the return value. The bytes
// from `text` up to `limit` may be read; the terminator lies before it.
void split_text(const char* text, const char* limit, const Value* a, const Value* separator) {
  const char c = argument_text(separator)[0];
  Symbol* array = a ? deref<Symbol>(a->owner) : nullptr;
  // Without an array the elements are only counted.
  std::optional<SplitList> elements;
  if (array) elements.emplace(array);
  // The arena never moves, and a text lent from the record buffer stays
  // there too, so the text stays put while elements are made.
  const char* p = text;
  int count = 0;
  while (true) {
    p = skip_white(p);
    if (*p == '\0') break;
    // Up to and including the character followed by c or the end; an
    // element that starts with c is empty.
    const char* q = *p == c ? p : find_cut(p + 1, c, limit);
    ++count;
    if (elements) elements->append(p, static_cast<size_t>(q - p));
    if (*q != '\0') ++q;  // past the separator
    p = skip_white(q);
    if (*p == '\0') break;
  }
  if (elements) elements->finish();
  set_count(rv_value(), static_cast<uint32_t>(count));
}

// The bytes of `v`'s text that may be read: its block's, or the
// terminator alone of a text that is not in a block.
const char* readable_limit(const Value* v, const char* text) {
  if (v && v->text && text == text_at(v->text)) return text + heap_text_capacity(v->text);
  return text + 1;
}

}  // namespace

void builtin_split() {
  StackEntry first = builtin_pop();
  StackEntry second = builtin_pop();
  StackEntry third = builtin_pop();
  if (third == kArgumentMarker) {
    const Value* s = argument_of(second);
    const char* text = argument_text(s);
    split_text(text, readable_limit(s, text), argument_of(first), symbol_value(fs_symbol));
  } else {
    const Value* s = argument_of(third);
    const Value* a = argument_of(second);
    const Value* separator = argument_of(first);
    take_argument_marker();
    const char* text = argument_text(s);
    split_text(text, readable_limit(s, text), a, separator);
  }
}

// A lent text ends at its terminator, as the stored one would; the record
// buffer's padding leaves at least 31 readable bytes after it.
bool lent_split(const char* text, size_t length, const Value* const* later, int count) {
  split_text(text, text + length + 31, later[0], count > 1 ? later[1] : symbol_value(fs_symbol));
  return true;
}

}  // namespace quib
