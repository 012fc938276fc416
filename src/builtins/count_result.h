// A built-in's result that is a count (a length, a position), stored as
// set_number stores it, without asking set_number when the VALUE's block
// already holds a due text of the count's length or has room for one.
#pragma once
#include <cstdint>

#include "runtime/fast_paths.h"
#include "runtime/number_text.h"
#include "runtime/value.h"

namespace quib {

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

}  // namespace quib
