// Taking a built-in's arguments off the evaluation stack: last argument
// first, then the argument marker.
#pragma once
#include "exec/eval_stack.h"
#include "records/fields.h"
#include "runtime/value.h"

namespace quib {

/// The VALUE of a stack entry; null for either marker.
inline const Value* argument_of(StackEntry e) { return entry_value(e); }
/// The text of an argument; a missing argument or one without text reads
/// as the empty text.
inline const char* argument_text(const Value* v) { return v ? text_of(v) : ""; }
/// As argument_text, for length, sub and gsub: their last argument may be
/// a field lent to them where it lies (see lend_field_text).
inline const char* argument_text_in_place(const Value* v) {
  const char* lent = lent_text_for(v);
  return lent ? lent : argument_text(v);
}
inline bool argument_looks_numeric(const Value* v) { return v && value_looks_numeric(v); }
/// Takes the argument marker that closes a call.
inline void take_argument_marker() { builtin_pop(); }

}  // namespace quib
