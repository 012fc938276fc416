// The fused steps of `length(f)` on a lent field, and of `length(v)` on a
// variable or a constant (exec/lent_length.h).
// Nothing between the PUSH marker and the CALL can reach a field, and
// length reads its argument's text alone, so when the field's text still
// waits in the record buffer its length is the length the split found.
// The stack, the binding slot and @@RV@@ are left as the five instructions
// leave them; the update and the comparison after them make the stores
// their handlers make when every VALUE keeps its block, and run the
// handlers otherwise.
#include "exec/lent_length.h"

#include <cstring>

#include "builtins/count_result.h"
#include "exec/due_number_steps.h"
#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/opcodes.h"
#include "exec/operations.h"
#include "plan/steps.h"
#include "records/fields.h"
#include "runtime/fast_paths.h"
#include "runtime/number_text.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {

namespace {

Value* value_at(Ref r) { return reinterpret_cast<Value*>(heap_base + r); }

// The five instructions one by one: for a field not lent, or a stack
// without room for the two pushes. Returns the instruction after the CALL.
// (The loan's entries of the other steps are left to them alone, so that
// the dispatch loop keeps them inlined.)
[[gnu::noinline, gnu::cold]] Instruction* call_by_steps(Instruction* marker) {
  push_entry(marker->op1.raw);
  Instruction* element = next_instruction(marker);
  current_instruction = element;
  exec_element(element);
  Instruction* pop = next_instruction(element);
  // The POP and the PUSH of its alias leave the stack as the ELEMENT left it.
  binding_slots[pop->op1.raw] = static_cast<Ref>(eval_stack[eval_depth - 1]);
  Instruction* call = next_instruction(next_instruction(pop));
  current_instruction = call;
  exec_call(call);
  return next_instruction(call);
}

// ASSIGN t, V(@@RV@@) into a temporary: rv's due number passed on in
// place where t's block holds it, else the handler.
[[gnu::always_inline]] inline void pass_result(Instruction* assign) {
  if (!assign_due_in_place(assign)) {
    current_instruction = assign;
    exec_assign(assign);
  }
}

// ASSIGN u, v    ADD (or SUB) V(u), V(t)    COPY v, V(u), the plan having
// found u a temporary, v neither u nor t, and no alias; t holds the count.
// The stores the three handlers make when v and t hold due numbers and the
// result's text keeps the length of v's (store_update_in_place, as
// exec_update makes them), else the handlers.
[[gnu::always_inline]] inline Instruction* update_with_count(Instruction* assign) {
  Instruction* arithmetic = next_instruction(assign);
  Instruction* copy = next_instruction(arithmetic);
  Value* u = value_at(reinterpret_cast<const Symbol*>(heap_base + assign->op1.ref)->target);
  Value* v = value_at(assign->op2.ref);
  const Value* t = value_at(arithmetic->op2.ref);
  if (holds_due_number(v) && holds_due_number(t) && u->text) {
    const DueMarks due = due_marks_of(v);
    const size_t length = due_text_length(due);
    if (fits_in_place(u->text, length) && fits_in_place(v->text, length)) {
      const float result =
          arithmetic->opcode == ADD ? v->number + t->number : v->number - t->number;
      if (store_update_in_place(u, v, due, length, result)) {
        current_instruction = copy;
        return next_instruction(copy);
      }
    }
  }
  current_instruction = assign;
  exec_update(assign);
  return next_instruction(copy);
}

// The relation of two numbers that the comparison `opcode` tests.
[[gnu::always_inline]] inline bool holds(uint16_t opcode, float x, float y) {
  switch (opcode) {
    case EQ:
      return x == y;
    case NE:
      return x != y;
    case GE:
      return x >= y;
    case LE:
      return x <= y;
    case LT:
      return x < y;
    default:
      return x > y;  // GT
  }
}

[[gnu::noinline, gnu::cold]] void compare_by_handler(Instruction* c) {
  switch (c->opcode) {
    case EQ:
      exec_equal(c);
      break;
    case NE:
      exec_not_equal(c);
      break;
    default:
      exec_ordered(c);
      break;
  }
}

// C V(t), x and the test of the truth value C leaves, the plan having
// found x no alias and the truth value's shape (kTestedTruthValue); t holds
// the count. A due number and a numeric x compare by their numbers, as the
// handlers compare them; anything else runs the handler.
[[gnu::always_inline]] inline Instruction* tested_count(Instruction* c) {
  current_instruction = c;
  condition_flag = 0;
  const Value* t = value_at(c->op1.ref);
  const Value* x = value_at(c->op2.ref);
  if (holds_due_number(t) && value_looks_numeric(x)) {
    condition_flag = holds(c->opcode, t->number, x->number);
  } else {
    compare_by_handler(c);
  }
  return exec_truth_value_test(c);
}

}  // namespace

namespace {

// PUSH marker, ELEMENT, POP, PUSH alias, CALL length: returns the
// instruction after the CALL.
[[gnu::always_inline]] inline Instruction* length_of_field(Instruction* marker) {
  Instruction* element = next_instruction(marker);
  Instruction* pop = next_instruction(element);
  Instruction* call = next_instruction(next_instruction(pop));
  Value* cell = nullptr;
  size_t length = 0;
  // The two pushes are what could fail (a full stack): the steps run then.
  const char* lent = kFastPaths && eval_depth + 2 <= kEvalStackSize
                         ? lend_first_argument_text(element, &cell, &length)
                         : nullptr;
  if (!lent) return call_by_steps(marker);
  return_field_text();
  // The marker and the field pushed, then taken off by the call.
  eval_stack[eval_depth] = marker->op1.raw;
  eval_stack[eval_depth + 1] = ref_of(cell);
  binding_slots[pop->op1.raw] = ref_of(cell);
  current_instruction = call;
  // A record is shorter than the heap: the count is below 2^24.
  set_count(rv_value(), static_cast<uint32_t>(length));
  return next_instruction(call);
}

// PUSH marker, PUSH v, CALL length, v a VALUE: its text's length, as the
// call measures it (a due number's text written first). Returns the
// instruction after the CALL.
[[gnu::noinline, gnu::cold]] Instruction* value_call_by_steps(Instruction* marker) {
  Instruction* push = next_instruction(marker);
  Instruction* call = next_instruction(push);
  push_entry(marker->op1.raw);
  current_instruction = push;
  push_entry(push->op1.raw);
  current_instruction = call;
  exec_call(call);
  return next_instruction(call);
}
[[gnu::always_inline]] inline Instruction* length_of_value(Instruction* marker) {
  if (!kFastPaths || eval_depth + 2 > kEvalStackSize) return value_call_by_steps(marker);
  Instruction* push = next_instruction(marker);
  Instruction* call = next_instruction(push);
  eval_stack[eval_depth] = marker->op1.raw;
  eval_stack[eval_depth + 1] = push->op1.raw;
  current_instruction = call;
  // A text lies within the heap: the count is below 2^24.
  const size_t length = std::strlen(text_of(value_at(push->op1.ref)));
  set_count(rv_value(), static_cast<uint32_t>(length));
  return next_instruction(call);
}

}  // namespace

namespace {

// The step's tail after the call: the ASSIGN of the result and what reads
// it, as `step` says.
template <uint8_t kCall, uint8_t kUpdate>
[[gnu::always_inline]] inline Instruction* run_tail(Instruction* after, uint8_t step) {
  if (step == kCall) return after;
  pass_result(after);
  Instruction* user = next_instruction(after);
  return step == kUpdate ? update_with_count(user) : tested_count(user);
}

// The variable's family in a function of its own, so that the field's,
// the hot one, keeps its path short.
[[gnu::noinline]] Instruction* value_length_step(Instruction* marker) {
  Instruction* after = length_of_value(marker);
  return run_tail<kStepValueLength, kStepValueLengthUpdate>(after, planned_steps[ref_of(marker)]);
}

}  // namespace

[[gnu::noinline]] Instruction* exec_lent_length(Instruction* marker) {
  if (next_instruction(marker)->opcode != ELEMENT) return value_length_step(marker);
  Instruction* after = length_of_field(marker);
  return run_tail<kStepLentLength, kStepLentLengthUpdate>(after, planned_steps[ref_of(marker)]);
}

}  // namespace quib
