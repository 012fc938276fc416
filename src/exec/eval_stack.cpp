/*
 * Both functions test the depth before touching the array, so neither reaches outside the stack's
 * bounds.
 */
#include "exec/eval_stack.h"

#include "driver/exit.h"

namespace quib {

void push_entry(StackEntry entry) {
  if (eval_depth >= kEvalStackSize) fatal_error(kMsgStackOverflow);
  eval_stack[eval_depth++] = entry;
}

StackEntry pop_entry() {
  if (eval_depth <= 0) fatal_error(kMsgStackUnderflow);
  return eval_stack[--eval_depth];
}

}  // namespace quib
