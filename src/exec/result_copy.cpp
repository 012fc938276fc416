// `v = expression` as translated: the result passed into a temporary, then
// copied into v,
//   ASSIGN t, r    COPY v, V(t)
// run as one step. Where t's and v's blocks both hold r's text (or its due
// number), the text is measured once and moved into each block, and the
// marks and numbers set as the two copies set them; no block changes, so
// the heap is as the two instructions leave it. Otherwise the handlers run.
#include "exec/executor.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "runtime/fast_paths.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {

namespace {
Value* value_at(uint8_t* base, Ref r) { return reinterpret_cast<Value*>(base + r); }

// The two handlers, apart, so that the in-place path keeps few registers.
[[gnu::noinline, gnu::cold]] Instruction* result_copy_by_handlers(Instruction* assign,
                                                                  Instruction* copy) {
  exec_assign(assign);
  current_instruction = copy;
  exec_copy(copy);
  return copy;
}
}  // namespace

// Out of line, so that the dispatch loop keeps its other steps inlined.
// The plan found t a temporary, whose VALUE never changes, and v neither
// t's VALUE nor r (result_copy_at), none of them an alias.
[[gnu::noinline]] Instruction* exec_result_copy(Instruction* assign) {
  Instruction* copy = next_instruction(assign);
  if (kFastPaths) {
    uint8_t* const base = heap_base;
    const Symbol* temporary = reinterpret_cast<const Symbol*>(base + assign->op1.ref);
    Value* t = value_at(base, temporary->target);
    Value* v = value_at(base, copy->op1.ref);
    const Value* r = value_at(base, assign->op2.ref);
    if (copy_value_twice_in_place(t, v, r)) return copy;
  }
  return result_copy_by_handlers(assign, copy);
}

}  // namespace quib
