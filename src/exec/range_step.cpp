// A range item reads the next record itself when its action has run and
// its end pattern was tested: getline, a test of its result, and a test of
// the end pattern's truth, kept in the one state VALUE all ranges share.
// While a range is open this tail runs on every record it reads.
#include "exec/range_step.h"

#include <cmath>
#include <vector>

#include "builtins/builtins.h"
#include "exec/binding.h"
#include "exec/due_number_steps.h"
#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/jumps.h"
#include "exec/labels.h"
#include "exec/opcodes.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "plan/shapes.h"
#include "records/fields.h"
#include "records/record_reader.h"
#include "runtime/fast_paths.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {
namespace {

bool is_test_of(const Instruction* in, const Value* tested) {
  return in && in->opcode == EQ && in->op1.ref == ref_of(tested) &&
         in->op2.ref == ref_of(zero_value);
}

bool is_jump(const Instruction* in) { return in && in->opcode == GOTO && in->next; }

}  // namespace

bool is_range_read(const Instruction* push) {
  if (!push || push->opcode != PUSH || push->op1.raw != kArgumentMarker || !range_state_value)
    return false;
  const Instruction* call = settled_next(push);
  const Symbol* getline = lookup_symbol("getline");
  if (!call || call->opcode != CALL || !getline || call->op1.ref != ref_of(getline)) return false;
  const Instruction* read_test = settled_next(call);
  if (!is_test_of(read_test, rv_value())) return false;
  const Instruction* to_end = settled_next(read_test);
  if (!is_jump(to_end)) return false;
  const Instruction* state_test = settled_next(to_end);
  if (!is_test_of(state_test, range_state_value)) return false;
  const Instruction* to_action = settled_next(state_test);
  return is_jump(to_action) && is_jump(settled_next(to_action));
}

namespace {
// ASSIGN t, C, where t is the range's truth value: checked here, as the
// plan does not prove it a temporary.
bool assign_range_truth_in_place(const Instruction* assign) {
  const Symbol* s = deref<Symbol>(assign->op1.ref);
  if (!s || s->kind != kKindVariable || !s->target || !assign->op2.ref) return false;
  return assign_due_in_place(assign);
}

// The instruction the settled GOTO `jump` continues at, while the program
// is planned; null when its label was never defined.
const Instruction* planned_target(const Instruction* jump) {
  if (!is_jump(jump)) return nullptr;
  return defined_label_of(jump);
}
}  // namespace

bool is_range_start_test(const Instruction* assign) {
  if (!assign || assign->opcode != ASSIGN || !assign->next) return false;
  if (may_name_alias(assign->op1.raw, assign->op2.raw)) return false;
  const Instruction* relay = planned_target(settled_next(assign));
  const Instruction* eq = relay && relay->opcode == GOTO ? planned_target(relay) : nullptr;
  const Symbol* t = deref<Symbol>(assign->op1.ref);
  return eq && t && eq->opcode == EQ && eq->op1.ref == t->target && names_no_alias(eq) &&
         is_jump(settled_next(eq));
}

Instruction* exec_range_start_test(Instruction* assign) {
  if (!assign_range_truth_in_place(assign)) exec_assign(assign);
  Instruction* jump = next_instruction(assign);
  current_instruction = jump;
  Instruction* relay = jump_target(jump);
  current_instruction = relay;
  Instruction* eq = jump_target(relay);
  compare_due_numbers(eq);
  Instruction* taken = next_instruction(eq);
  // As after any conditional instruction: the GOTO runs only when the
  // relation held.
  if (condition_flag == 0) return next_instruction(taken);
  current_instruction = taken;
  return jump_target(taken);
}

namespace {
// The range reads the plan found holding no field by reference: a
// program has few ranges, and a short list keeps a table of 64K entries
// out of the data the hot steps share.
std::vector<Ref> reads_holding_no_field;
bool proven_read(const Instruction* push) {
  for (Ref r : reads_holding_no_field)
    if (r == ref_of(push)) return true;
  return false;
}
}  // namespace

void note_range_read(const Instruction* push, bool holds_no_field) {
  std::erase(reads_holding_no_field, ref_of(push));
  if (holds_no_field) reads_holding_no_field.push_back(ref_of(push));
}

namespace {
// getline's result, 1 or 0, given to @@RV@@. set_number keeps a due text
// of 8 bytes whose number is not negative for either, storing the number
// alone; so does this, and leaves any other case to it.
[[gnu::always_inline]] inline void store_read_result(Value* rv, float read) {
  if (rv->text) {
    using namespace value_marks;
    const uint16_t due = heap_text_marks(rv->text) & (kNumberTextDue | kDueLengthBits);
    if (due == kNumberTextDue && !std::signbit(rv->number)) {
      rv->number = read;
      return;
    }
  }
  set_number(rv, read);
}

// builtin_getline, the range's read: the marker taken, the record read and
// its result given to @@RV@@.
void read_for_range() {
  builtin_pop();
  const float read = next_record() == 0 ? 1.0f : 0.0f;
  store_read_result(rv_value(), read);
}
}  // namespace

bool is_range_state_copy(const Instruction* copy) {
  if (!copy || copy->opcode != COPY || !range_state_value ||
      copy->op1.ref != ref_of(range_state_value))
    return false;
  const bool held = copy->op2.ref == ref_of(one_value);
  if (!held && copy->op2.ref != ref_of(zero_value)) return false;
  const Instruction* after = settled_next(copy);
  if (held) after = is_jump(after) ? defined_label_of(after) : nullptr;
  return is_range_read(after);
}

namespace {
// COPY state, C (one_value or zero_value), and the GOTO that follows the
// copy of one_value: returns the read's PUSH. A due constant whose text the
// state's block holds in place is copied as assign_value copies it.
Instruction* copy_range_state(Instruction* copy) {
  Value* state = range_state_value;
  const Value* truth = deref<Value>(copy->op2.ref);
  if (holds_due_number(truth) && state->text &&
      fits_in_place(state->text, due_text_length(truth))) {
    store_due_number_in_place(state, due_marks_of(truth), truth->number);
  } else {
    exec_copy(copy);
  }
  Instruction* after = next_instruction(copy);
  if (truth != one_value) return after;
  current_instruction = after;
  return jump_target(after);
}
}  // namespace

namespace {
// The read entered at the state's COPY, where the evaluation stack is
// empty and the copied truth and zero_value hold due numbers, the truth's
// text fitting the state's block: the copy is the store of its number and
// marks, the PUSH of the marker that getline takes again leaves the stack
// as it was, and the state's test is a compare of the two constants'
// numbers (nothing the read does writes the state). Null, with nothing
// done, in any other case.
Instruction* copy_and_read_quickly(Instruction* copy) {
  Value* state = range_state_value;
  const Value* truth = deref<Value>(copy->op2.ref);
  const Value* zero = zero_value;
  if (eval_depth != 0 || !holds_due_number(truth) || !holds_due_number(zero) || !state->text ||
      !fits_in_place(state->text, due_text_length(truth)))
    return nullptr;
  const float held = truth->number;
  store_due_number_in_place(state, due_marks_of(truth), held);
  Instruction* push = next_instruction(copy);
  if (truth == one_value) {
    current_instruction = push;
    push = jump_target(push);
  }
  Instruction* call = next_instruction(push);
  Instruction* read_test = next_instruction(call);
  Instruction* to_end = next_instruction(read_test);
  Instruction* state_test = next_instruction(to_end);
  Instruction* to_action = next_instruction(state_test);
  eval_stack[0] = kArgumentMarker;  // what the PUSH leaves below the depth
  current_instruction = call;
  fields_unreferenced = proven_read(push);
  const float read = next_record() == 0 ? 1.0f : 0.0f;
  fields_unreferenced = false;
  Value* rv = rv_value();
  store_read_result(rv, read);
  if (holds_due_number(rv)) {
    condition_flag = rv->number == zero->number;
  } else {
    compare_due_numbers(read_test);
  }
  if (condition_flag) {
    current_instruction = to_end;
    return jump_target(to_end);
  }
  condition_flag = held == zero->number;
  Instruction* jump = condition_flag ? to_action : next_instruction(to_action);
  current_instruction = jump;
  return jump_target(jump);
}
}  // namespace

// Out of line, as the dispatch loop's other steps run better without it.
[[gnu::noinline]] Instruction* exec_range_read(Instruction* push) {
  if (push->opcode == COPY) {
    if (kFastPaths) {
      if (Instruction* next = copy_and_read_quickly(push)) return next;
    }
    push = copy_range_state(push);
    current_instruction = push;
  }
  Instruction* call = next_instruction(push);
  Instruction* read_test = next_instruction(call);
  Instruction* to_end = next_instruction(read_test);
  Instruction* state_test = next_instruction(to_end);
  Instruction* to_action = next_instruction(state_test);
  push_entry(kArgumentMarker);
  current_instruction = call;
  // A field reference on the stack would be read after the record changed.
  fields_unreferenced = kFastPaths && eval_depth == 1 && proven_read(push);
  // The CALL names getline's SYMBOL (is_range_read), which keeps its kind
  // and its row for the whole run (the code generator refuses a
  // function's name as a variable or an array): its body is called
  // without the look-up of the row.
  if (kFastPaths) {
    read_for_range();
  } else {
    exec_call(call);
  }
  fields_unreferenced = false;
  compare_due_numbers(read_test);
  if (condition_flag) {
    current_instruction = to_end;
    return jump_target(to_end);
  }
  compare_due_numbers(state_test);
  Instruction* jump = condition_flag ? to_action : next_instruction(to_action);
  current_instruction = jump;
  return jump_target(jump);
}

}  // namespace quib
