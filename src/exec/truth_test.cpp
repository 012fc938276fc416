// The truth test in front of every item's action, and at the end of every
// truth value:
//   ASSIGN t, C    EQ V(t), Z    GOTO L
// (or ASSIGN t, C and a GOTO to that EQ: the other arm of a truth value),
// where C and Z are, nearly always, numbers whose texts are due (the
// constants 1 and 0). Then ASSIGN's only effect is the number and the due
// marks copied into t's block, and EQ compares two numbers: the step makes
// just those stores and that comparison. Anything else runs the handlers.
#include "exec/executor.h"
#include "exec/jumps.h"
#include "exec/operations.h"
#include "runtime/value.h"

namespace quib {
namespace {

// ASSIGN t, C where copy_due_number keeps t's block: false, with nothing
// changed, in any other case.
[[gnu::always_inline]] inline bool assign_in_place(const Instruction* assign) {
  const Symbol* s = deref<Symbol>(assign->op1.ref);
  const Value* c = deref<Value>(assign->op2.ref);
  if (!s || s->kind != kKindVariable || !s->target || !c || !holds_due_number(c)) return false;
  Value* t = deref<Value>(s->target);
  const DueMarks due = due_marks_of(c);
  if (!t->text || !fits_in_place(t->text, due_text_length(due))) return false;
  store_due_number_in_place(t, due, c->number);
  return true;
}

// EQ of two due numbers compares their numbers, as values_equal does for
// two numeric texts.
[[gnu::always_inline]] inline void compare(Instruction* eq) {
  const Value* a = deref<Value>(eq->op1.ref);
  const Value* b = deref<Value>(eq->op2.ref);
  condition_flag = 0;
  if (a && b && holds_due_number(a) && holds_due_number(b)) {
    condition_flag = a->number == b->number;
  } else {
    current_instruction = eq;
    exec_equal(eq);
  }
}

}  // namespace

namespace {
// EQ V(t), Z and its GOTO, t just assigned.
[[gnu::always_inline]] inline Instruction* test_and_jump(Instruction* eq) {
  compare(eq);
  Instruction* jump = next_instruction(eq);
  // As after any conditional instruction: the GOTO runs only when the
  // relation held, and a list ending right after a false test ends there.
  if (condition_flag == 0) return jump->next ? next_instruction(jump) : jump;
  current_instruction = jump;
  return jump_target(jump);
}
}  // namespace

Instruction* exec_truth_test(Instruction* assign) {
  if (!assign_in_place(assign)) exec_assign(assign);
  return test_and_jump(next_instruction(assign));
}

Instruction* exec_truth_jump(Instruction* assign) {
  if (!assign_in_place(assign)) exec_assign(assign);
  Instruction* jump = next_instruction(assign);
  current_instruction = jump;
  // The plan found the test at the GOTO's label; the jump is counted.
  return test_and_jump(jump_target(jump));
}

}  // namespace quib
