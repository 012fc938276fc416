// The fused steps of calls: a field or the record passed as the first
// argument of a built-in, only constants and variables pushed after it,
//   ELEMENT $$$$, k    POP slot s    PUSH alias s    PUSH v ...    CALL f
// run as one step. Nothing between the ELEMENT and the CALL can reach a
// field, so when the field's text still waits in the record buffer, the
// built-in's body for a lent first argument reads it there, the values
// after it taken from the PUSHes themselves, and nothing is pushed.

#include "builtins/builtin_table.h"
#include "exec/binding.h"
#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "plan/steps.h"
#include "records/fields.h"
#include "runtime/fast_paths.h"

namespace quib {

// The instructions one by one, from the ELEMENT to the CALL: for a field
// not lent. Returns the instruction after the CALL.
[[gnu::noinline]] Instruction* run_first_argument_by_steps(Instruction* element, int later) {
  exec_element(element);
  Instruction* in = next_instruction(element);  // the POP
  binding_slots[in->op1.raw] = static_cast<Ref>(eval_stack[eval_depth - 1]);
  in = next_instruction(in);  // the PUSH of the field, which the POP left in place
  for (int i = 0; i < later; ++i) {
    in = next_instruction(in);
    push_entry(in->op1.raw);
  }
  in = next_instruction(in);
  current_instruction = in;
  exec_call(in);
  return next_instruction(in);
}

namespace {

template <int later>
Instruction* first_argument_of(Instruction* element) {
  // The pushes are what could fail (a full stack): the instructions are
  // left to run one by one then, as is a field already stored.
  if (!kFastPaths || eval_depth + 1 + later > kEvalStackSize)
    return run_first_argument_by_steps(element, later);
  Instruction* pop = next_instruction(element);
  Instruction* in = next_instruction(pop);  // the PUSH of the field
  const Value* values[later];
  for (int i = 0; i < later; ++i) {
    in = next_instruction(in);
    // No marker: the shape holds PUSHes of VALUEs alone.
    values[i] = deref<Value>(in->op1.ref);
  }
  Instruction* call = next_instruction(in);
  const BuiltinEntry* row = builtin_of(symbol_operand(call->op1));
  if (!row || !row->lent_first_body) return run_first_argument_by_steps(element, later);
  Value* cell = nullptr;
  size_t length = 0;
  const char* text = lend_first_argument_text(element, &cell, &length);
  if (!text) return run_first_argument_by_steps(element, later);
  const bool done = row->lent_first_body(text, length, values, later);
  return_field_text();
  // The body may need the stored field: the instructions run then, and
  // the ELEMENT stores it.
  if (!done) return run_first_argument_by_steps(element, later);
  // The POP binds the slot to the field; the call takes the pushed
  // arguments off the stack, then its marker.
  binding_slots[pop->op1.raw] = ref_of(cell);
  builtin_pop();
  return next_instruction(call);
}

}  // namespace

// One entry for both steps, out of line: the dispatch loop grows by one
// call alone, and keeps the other steps' code inlined as it was.
[[gnu::noinline]] Instruction* exec_element_first_argument(Instruction* element) {
  return planned_steps[ref_of(element)] == kStepElementFirstOfTwo ? first_argument_of<1>(element)
                                                                  : first_argument_of<2>(element);
}

}  // namespace quib
