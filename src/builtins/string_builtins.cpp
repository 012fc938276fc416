// length, index and substr.
#include <cstring>

#include "builtins/arguments.h"
#include "builtins/builtins.h"
#include "builtins/count_result.h"
#include "builtins/integer_bits.h"
#include "builtins/string_results.h"
#include "runtime/array.h"
#include "runtime/fast_paths.h"
#include "runtime/runtime.h"

namespace quib {
namespace {

// The result takes the source's text and number; a source without text
// leaves the result without text and its number as it was.
void assign_result(Value* result, const Value* source) {
  if (!source || !has_text(source)) {
    if (has_text(result)) release_text(result);
    return;
  }
  store_text(result, text_of(source));
  result->number = source->number;
}

// The part of the `size` bytes at `text` that m and n give (substr_span)
// is the result, with its number if it looks numeric. m and n (if given)
// look numeric.
[[gnu::always_inline]] inline void substr_result(const char* text, size_t size, const Value* m,
                                                 const Value* n) {
  const TextSpan part = substr_span(text, size, m, n);
  Value* result = rv_value();
  store_text(result, part.text, part.length);
  scan_number(result);
}

}  // namespace

void builtin_length() {
  StackEntry e = builtin_pop();
  size_t length;
  if (e == kArgumentMarker) {
    // Without an argument: the current record, field 0.
    length = std::strlen(text_of(array_element(field_array, zero_value)));
  } else {
    const Value* v = argument_of(e);
    // A field lent where it lies comes with its length.
    if (kFastPaths && lent_text_for(v)) {
      length = lent_length;
    } else {
      length = std::strlen(argument_text_in_place(v));
    }
    take_argument_marker();
  }
  set_number(rv_value(), static_cast<float>(length));
}

namespace {
void index_result(const char* s, const char* t) { set_count(rv_value(), index_position(s, t)); }
}  // namespace

void builtin_index() {
  const char* t = argument_text(argument_of(builtin_pop()));
  const char* s = argument_text(argument_of(builtin_pop()));
  take_argument_marker();
  index_result(s, t);
}

bool lent_index(const char* text, size_t length, const Value* const* later, int) {
  // A lent text lies in the record buffer, with its padding after it.
  set_count(rv_value(), index_position_padded(text, length, argument_text(later[0])));
  return true;
}

void builtin_substr() {
  StackEntry first = builtin_pop();
  StackEntry second = builtin_pop();
  StackEntry third = builtin_pop();
  const Value *s, *m, *n;
  if (third == kArgumentMarker) {
    s = argument_of(second);
    m = argument_of(first);
    n = nullptr;
  } else {
    s = argument_of(third);
    m = argument_of(second);
    n = argument_of(first);
    take_argument_marker();
  }
  const bool has_length = third != kArgumentMarker;
  if (!argument_looks_numeric(m) || (has_length && !argument_looks_numeric(n))) {
    assign_result(rv_value(), s);
    return;
  }
  const char* text = argument_text(s);
  substr_result(text, std::strlen(text), m, n);
}

bool lent_substr(const char* text, size_t length, const Value* const* later, int count) {
  const Value* m = later[0];
  const Value* n = count > 1 ? later[1] : nullptr;
  // A start or count that is not numeric gives the argument itself, its
  // number too: that needs the field stored.
  if (!argument_looks_numeric(m) || (n && !argument_looks_numeric(n))) return false;
  substr_result(text, length, m, n);
  return true;
}

}  // namespace quib
