// The evaluation stack on which built-in functions receive their arguments.
// An entry is a VALUE Ref, the argument marker (0) or the redirection marker,
// which lies outside the Ref range so that it can never name a VALUE.
#pragma once
#include <cstdint>

#include "runtime/layout.h"
#include "runtime/limits.h"

namespace quib {

using StackEntry = uint32_t;
inline constexpr StackEntry kArgumentMarker = 0;
inline constexpr StackEntry kRedirectMarker = 0x10000u | 284u;  // 284: the REDIRECT token

inline StackEntry eval_stack[kEvalStackSize];
inline int eval_depth = 0;

/// PUSH: "AWKCOD01E stack overflow" when the stack is full.
void push_entry(StackEntry entry);
/// POP: "AWKCOD02E stack underflow" when the stack is empty.
StackEntry pop_entry();

/// The built-in pop: the top entry, or the argument marker when the depth
/// would fall below 1 (the bottom entry is always a marker).
inline StackEntry builtin_pop() {
  if (eval_depth > 0) --eval_depth;
  return eval_depth >= 1 ? eval_stack[eval_depth] : kArgumentMarker;
}
inline Value* entry_value(StackEntry e) {
  return e == kArgumentMarker || e == kRedirectMarker ? nullptr : deref<Value>(static_cast<Ref>(e));
}

}  // namespace quib
