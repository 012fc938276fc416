// split: a text cut into the elements 1, 2, ... of an array at the first
// character of a separator, with white space around elements dropped.
#include <cstdint>

#include "builtins/arguments.h"
#include "builtins/builtins.h"
#include "builtins/count_result.h"
#include "runtime/array.h"
#include "runtime/runtime.h"
#include "runtime/split_cut.h"
#include "runtime/symbol.h"

namespace quib {
namespace {

// Cuts the text at `text`, up to its terminator, into the elements of the
// array that `a` names (only counts them without one), at the first
// character of `separator`'s text, and leaves the count in the return
// value. The bytes from `text` up to `limit` may be read; the terminator
// lies before it.
void split_text(const char* text, const char* limit, const Value* a, const Value* separator) {
  const char c = argument_text(separator)[0];
  Symbol* array = a ? deref<Symbol>(a->owner) : nullptr;
  // The arena never moves, and a text lent from the record buffer stays
  // there too, so the text stays put while elements are made.
  const int count = array ? SplitList(array).fill(text, limit, c)
                          : cut_split_text(text, limit, c, [](const char*, size_t) {});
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
