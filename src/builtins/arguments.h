// Taking a built-in's arguments off the evaluation stack: last argument
// first, then the argument marker.
#pragma once
#include "exec/eval_stack.h"
#include "runtime/value.h"

namespace quib {

/// The VALUE of a stack entry; null for either marker.
inline const Value* argument_of(StackEntry e) { return entry_value(e); }
/// The text of an argument; a missing argument or one without text reads
/// as the empty text.
inline const char* argument_text(const Value* v) { return v ? text_of(v) : ""; }
inline bool argument_looks_numeric(const Value* v) { return v && value_looks_numeric(v); }
/// Takes the argument marker that closes a call.
inline void take_argument_marker() { builtin_pop(); }

}  // namespace quib
