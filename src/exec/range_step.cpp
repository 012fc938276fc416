// A range item reads the next record itself when its action has run and
// its end pattern was tested: getline, a test of its result, and a test of
// the end pattern's truth, kept in the one state VALUE all ranges share.
// While a range is open this tail runs on every record it reads.
#include "exec/range_step.h"

#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/jumps.h"
#include "exec/opcodes.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {
namespace {

const Instruction* following(const Instruction* in) {
  return in && in->next ? deref<Instruction>(in->next) : nullptr;
}

bool is_test_of(const Instruction* in, const Value* tested) {
  return in && in->opcode == EQ && in->op1.ref == ref_of(tested) &&
         in->op2.ref == ref_of(zero_value);
}

bool is_jump(const Instruction* in) { return in && in->opcode == GOTO && in->next; }

}  // namespace

bool is_range_read(const Instruction* push) {
  if (!push || push->opcode != PUSH || push->op1.raw != kArgumentMarker || !range_state_value)
    return false;
  const Instruction* call = following(push);
  const Symbol* getline = lookup_symbol("getline");
  if (!call || call->opcode != CALL || !getline || call->op1.ref != ref_of(getline)) return false;
  const Instruction* read_test = following(call);
  if (!is_test_of(read_test, rv_value())) return false;
  const Instruction* to_end = following(read_test);
  if (!is_jump(to_end)) return false;
  const Instruction* state_test = following(to_end);
  if (!is_test_of(state_test, range_state_value)) return false;
  const Instruction* to_action = following(state_test);
  return is_jump(to_action) && is_jump(following(to_action));
}

namespace {
// EQ v, 0 of a number whose text is due (as getline's result and a copy of
// the constant 0 or 1 are) compares the numbers and reads nothing else.
void test_against_zero(Instruction* eq, const Value* v) {
  current_instruction = eq;
  condition_flag = 0;
  if (holds_due_number(v) && holds_due_number(zero_value)) {
    condition_flag = v->number == zero_value->number;
  } else {
    exec_equal(eq);
  }
}
}  // namespace

Instruction* exec_range_read(Instruction* push) {
  Instruction* call = next_instruction(push);
  Instruction* read_test = next_instruction(call);
  Instruction* to_end = next_instruction(read_test);
  Instruction* state_test = next_instruction(to_end);
  Instruction* to_action = next_instruction(state_test);
  push_entry(kArgumentMarker);
  current_instruction = call;
  exec_call(call);
  test_against_zero(read_test, rv_value());
  if (condition_flag) {
    current_instruction = to_end;
    return jump_target(to_end);
  }
  test_against_zero(state_test, range_state_value);
  Instruction* jump = condition_flag ? to_action : next_instruction(to_action);
  current_instruction = jump;
  return jump_target(jump);
}

}  // namespace quib
