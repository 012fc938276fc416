// The parts of substr and index that the fused steps share with the
// built-ins' bodies: which bytes substr takes, and where index finds its
// text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "builtins/integer_bits.h"
#include "runtime/value.h"

namespace quib {

/// The bytes of a substr result: where they start and how many.
struct TextSpan {
  const char* text;
  size_t length;
};

/// The part of the `size` bytes at `text` from the start that m's number
/// gives, as many bytes as n's gives (the rest without n). m and n (if
/// given) look numeric.
[[gnu::always_inline]] inline TextSpan substr_span(const char* text, size_t size, const Value* m,
                                                   const Value* n) {
  // A start below 1 counts as 1; one past the end leaves the empty rest.
  int start = to_int16(m->number);
  if (start < 1) start = 1;
  size_t skip = static_cast<size_t>(start - 1) < size ? static_cast<size_t>(start - 1) : size;
  size_t take = size - skip;
  if (n) {
    // A negative count, read as unsigned, exceeds any rest: the whole rest.
    uint16_t count = static_cast<uint16_t>(to_int16(n->number));
    if (count <= take) take = count;
  }
  return {text + skip, take};
}

/// index of the texts s and t: the offset of t's first occurrence in s,
/// counted from 0, so that one at the very start reads the same as none.
[[gnu::always_inline]] inline uint32_t index_position(const char* s, const char* t) {
  const char* found = std::strstr(s, t);
  return found ? static_cast<uint32_t>(found - s) : 0;
}

}  // namespace quib
