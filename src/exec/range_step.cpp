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
// builtin_getline, the range's read: the marker taken, the record read and
// 1 or 0 given to @@RV@@. set_number keeps a due text of 8 bytes whose
// number is not negative for either, storing the number alone; so does
// this, and leaves any other case to it.
void read_for_range() {
  builtin_pop();
  const float read = next_record() == 0 ? 1.0f : 0.0f;
  Value* rv = rv_value();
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
}  // namespace

// Out of line, as the dispatch loop's other steps run better without it.
[[gnu::noinline]] Instruction* exec_range_read(Instruction* push) {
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
