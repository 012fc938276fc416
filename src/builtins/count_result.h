// A built-in's result that is a count (a length, a position), stored as
// set_number stores it, without asking set_number when the VALUE's block
// already holds a due text of the count's length or has room for one.
#pragma once
#include <cstdint>

#include "runtime/fast_paths.h"
#include "runtime/number_text.h"
#include "runtime/value.h"

namespace quib {

namespace count_length_detail {
// The counts whose text has each length from 8 (one digit) to 23: from
// `first`, `span` of them (none from 11 digits on).
struct CountRange {
  uint32_t first;
  uint32_t span;
};
struct CountRanges {
  CountRange by_length[16];
};
constexpr CountRanges make_count_ranges() {
  CountRanges r{};
  uint64_t power = 1;  // 10^(d-1)
  for (int d = 1; d <= 10; ++d, power *= 10) {
    const uint64_t first = d == 1 ? 0 : power;
    const uint64_t end = d == 10 ? uint64_t{1} << 32 : power * 10;
    r.by_length[d - 1] = {static_cast<uint32_t>(first), static_cast<uint32_t>(end - first)};
  }
  return r;
}
inline constexpr CountRanges kCountRanges = make_count_ranges();
}  // namespace count_length_detail

/// decimal_digits(count) + 7 == length, for the length of a due text (8
/// to 23 bytes), by one compare.
[[gnu::always_inline]] inline bool count_has_length(uint32_t count, size_t length) {
  const count_length_detail::CountRange range =
      count_length_detail::kCountRanges.by_length[(length - 8) & 15];
  return count - range.first < range.span;
}

/// set_number(v, count) for a count below 2^24 (exact as a float, so that
/// its text has decimal_digits(count) digits before the period): a due
/// text of that length, in the block v has when it fits there, as
/// set_number leaves it; any other case, and the plain machine, ask
/// set_number itself.
[[gnu::always_inline]] inline void set_count(Value* v, uint32_t count) {
  const float x = static_cast<float>(count);
  if (kFastPaths) {
    const size_t length = decimal_digits(count) + 7;
    if (holds_due_number(v) && due_text_length(v) == length) {
      // The marks already say a numeric due text of that length.
      v->number = x;
      return;
    }
    if (v->text && fits_in_place(v->text, length)) {
      store_due_number_in_place(v, length, x);
      return;
    }
  }
  set_number(v, x);
}

/// set_count(r, count) and then the result copy's passing of r's due
/// number on to `through` and `target` (copy_due_number_twice_in_place),
/// as one store, for three VALUEs with blocks of their own that each hold
/// the count's due text in place: each takes the number, the marks of a
/// numeric due text of the count's length (its heap state kept) and the
/// terminator that stands for the text. A block whose marks already say
/// that text (set_count's first case) keeps them, since those are the
/// marks it is given. False, with nothing changed, in any other case, and
/// on the plain machine.
[[gnu::always_inline]] inline bool store_count_thrice(Value* r, Value* through, Value* target,
                                                      uint32_t count) {
  using namespace value_marks;
  if (!kFastPaths) return false;
  const Ref result = r->text, first = through->text, second = target->text;
  if (!result || !first || !second || result == first || result == second || first == second)
    return false;
  const size_t length = decimal_digits(count) + 7;
  if (!fits_in_place(result, length) || !fits_in_place(first, length) ||
      !fits_in_place(second, length))
    return false;
  const float x = static_cast<float>(count);
  const uint16_t due = static_cast<uint16_t>(kNumericKnown | kNumeric | kNumberTextDue |
                                             (length - 8) << kDueLengthShift);
  // Every place is found before any byte is written.
  uint16_t& result_marks = heap_text_marks(result);
  uint16_t& first_marks = heap_text_marks(first);
  uint16_t& second_marks = heap_text_marks(second);
  char* const result_text = text_at(result);
  char* const first_text = text_at(first);
  char* const second_text = text_at(second);
  r->number = x;
  result_marks = static_cast<uint16_t>((result_marks & kHeapState) | due);
  result_text[0] = '\0';
  through->number = x;
  first_marks = static_cast<uint16_t>((first_marks & kHeapState) | due);
  first_text[0] = '\0';
  target->number = x;
  second_marks = static_cast<uint16_t>((second_marks & kHeapState) | due);
  second_text[0] = '\0';
  return true;
}

}  // namespace quib
