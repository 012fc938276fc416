// The two stores and the comparison that fused steps make in place of an
// ASSIGN or an EQ when the VALUEs involved hold numbers whose texts are due
// (the constants 1 and 0, a truth value, getline's result). Each does just
// what the handler would leave, or reports that the handler must run.
#pragma once
#include "exec/executor.h"
#include "exec/jumps.h"
#include "exec/operations.h"
#include "runtime/number_text.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {

/// ASSIGN t, C where t is a variable (the plan's proof, or the caller's
/// test) and copy_due_number keeps t's block: the number and the due marks
/// copied, as assign_value would. False, with nothing changed, in any
/// other case.
[[gnu::always_inline]] inline bool assign_due_in_place(const Instruction* assign) {
  const Symbol* s = reinterpret_cast<const Symbol*>(heap_base + assign->op1.ref);
  const Value* c = reinterpret_cast<const Value*>(heap_base + assign->op2.ref);
  if (!holds_due_number(c)) return false;
  Value* t = reinterpret_cast<Value*>(heap_base + s->target);
  const DueMarks due = due_marks_of(c);
  if (!t->text || !fits_in_place(t->text, due_text_length(due))) return false;
  store_due_number_in_place(t, due, c->number);
  return true;
}

/// The stores of ASSIGN t, v    op V(t), x    COPY v, V(t) once the
/// arithmetic has given `result`, v holding a due number (marks `due`, text
/// `length` bytes long) whose text both t's and v's blocks hold in place:
/// set_number keeps t's block and marks only for a text of the same
/// length, and COPY gives v the marks t took from it, and the number.
/// False, with nothing changed, when the text would change length.
[[gnu::always_inline]] inline bool store_update_in_place(Value* t, Value* v, DueMarks due,
                                                         size_t length, float result) {
  if (!keeps_fixed6_length(v->number, length, result)) return false;
  store_due_number_in_place(t, due, result);
  store_due_number_in_place(v, result);
  return true;
}

/// EQ a, b: two due numbers compare by their numbers, as values_equal does
/// for two numeric texts; any other pair goes through EQ's handler.
[[gnu::always_inline]] inline void compare_due_numbers(Instruction* eq) {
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

/// After a truth value's t was given the constant 0 (`zero`) or 1, where
/// the test's GOTO `jump` runs exactly when that was 0: the instruction
/// the run goes on at, the jump counted as any that runs. `base` is the
/// heap's base as the caller read it once.
[[gnu::always_inline]] inline Instruction* after_truth_test(uint8_t* base, bool zero,
                                                            Instruction* jump) {
  if (!zero) {
    condition_flag = 0;
    return reinterpret_cast<Instruction*>(base + jump->next);
  }
  condition_flag = 1;
  current_instruction = jump;
  const Ref kept = kept_targets[reinterpret_cast<uint8_t*>(jump) - base];
  return kept ? reinterpret_cast<Instruction*>(base + kept) : find_jump_target(jump);
}

/// The same, after `assign` gave t its constant.
[[gnu::always_inline]] inline Instruction* after_truth_value(uint8_t* base,
                                                             const Instruction* assign,
                                                             Instruction* jump) {
  return after_truth_test(
      base, assign->op2.ref == static_cast<Ref>(reinterpret_cast<uint8_t*>(zero_value) - base),
      jump);
}

}  // namespace quib
