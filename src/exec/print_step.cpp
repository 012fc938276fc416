// A print statement of one field to standard output as one step. Nothing
// between the marker and the CALL reaches another field or writes, so the
// step lends the field's text as the ELEMENT+POP+PUSH+CALL step would, and
// when its first byte shows that it is no number, print's writer takes it
// where it lies. Otherwise the field, still lent or stored by its ELEMENT,
// goes to print's writer as the one item builtin_print would be handed.
// Nothing is pushed either way: the stack ends as the CALL would leave it.
#include "exec/print_step.h"

#include <algorithm>
#include <vector>

#include "builtins/builtin_table.h"
#include "builtins/builtins.h"
#include "builtins/print.h"
#include "exec/binding.h"
#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/labels.h"
#include "exec/opcodes.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "plan/shapes.h"
#include "records/fields.h"
#include "records/record_reader.h"
#include "runtime/fast_paths.h"

namespace quib {
namespace {

// ELEMENT $$$$, k; POP slot s; PUSH alias s, the field one the analysis
// lets its reader read where it lies: the PUSH, or null.
const Instruction* pushed_field_at(const Instruction* element) {
  if (element->opcode != ELEMENT || !names_no_alias(element) ||
      !field_notes_of(element).read_in_place)
    return nullptr;
  const Instruction* pop = settled_next(element);
  if (!pop || pop->opcode != POP || pop->op1.raw >= kAliasCount) return nullptr;
  const Instruction* push = settled_next(pop);
  if (!push || push->opcode != PUSH ||
      alias_index_of(push->op1.raw) != static_cast<int>(pop->op1.raw) || !settled_next(push))
    return nullptr;
  return push;
}

bool calls_print(const Instruction* in) {
  if (in->opcode != CALL || !names_no_alias(in)) return false;
  const BuiltinEntry* row = builtin_of(deref<Symbol>(in->op1.ref));
  return row && row->body == builtin_print;
}

// The instructions one by one, as the dispatch loop runs them when no
// step is planned: for a stack that the pushes could fill.
[[gnu::noinline]] Instruction* run_each(Instruction* push) {
  current_instruction = push;
  push_entry(kArgumentMarker);
  for (Instruction* in = next_instruction(push);; in = next_instruction(in)) {
    current_instruction = in;
    switch (in->opcode) {
      case PUSH:
        push_entry(in->op1.raw);
        break;
      case ELEMENT:
        exec_element(in);
        break;
      case POP:
        binding_slots[in->op1.raw] = static_cast<Ref>(pop_entry());
        break;
      default:  // the CALL
        exec_call(in);
        return next_instruction(in);
    }
  }
}

}  // namespace

int print_statement_length(const Instruction* push) {
  if (!push || push->opcode != PUSH || push->op1.raw != kArgumentMarker || !settled_next(push))
    return 0;
  const Instruction* field_push = pushed_field_at(settled_next(push));
  const Instruction* call = settled_next(field_push);
  if (!call || !calls_print(call) || !settled_next(call)) return 0;
  const int length = 4;
  // A jump must land on the marker or past the CALL, never in between.
  const std::vector<Ref> targets = label_targets();
  const Instruction* at = push;
  for (int i = 0; i < length; ++i) {
    at = settled_next(at);
    if (std::find(targets.begin(), targets.end(), ref_of(at)) != targets.end()) return 0;
  }
  return length;
}

namespace {
// The statement whichever way its item takes: a stack the pushes could
// fill, a field that no longer waits, a text that may be a number.
[[gnu::noinline]] Instruction* print_statement_generally(Instruction* push) {
  Instruction* element = next_instruction(push);
  Instruction* pop = next_instruction(element);
  Instruction* call = next_instruction(next_instruction(pop));
  // The marker's and the field's pushes are what could fail (a full
  // stack): the instructions run one by one then.
  if (!kFastPaths || eval_depth + 2 > kEvalStackSize) return run_each(push);
  Value* cell = nullptr;
  size_t length = 0;
  const char* text = lend_first_argument_text(element, &cell, &length);
  if (text && !may_start_number(text[0])) [[likely]] {
    binding_slots[pop->op1.raw] = ref_of(cell);
    // A text that cannot be a number is written straight from the record.
    current_instruction = call;
    print_text_line(text, length);
    return_field_text();
    return next_instruction(call);
  }
  // Otherwise print as the ELEMENT+POP+PUSH+CALL step calls it, with the
  // field lent if it was lent here, stored as its ELEMENT stores it if not;
  // the marker and the field pushed and taken again leave the stack as it
  // was.
  if (text) {
    lend_text_to_print(cell, text, length);
  } else {
    current_instruction = element;
    exec_element(element);
    cell = deref<Value>(static_cast<Ref>(eval_stack[--eval_depth]));
  }
  binding_slots[pop->op1.raw] = ref_of(cell);
  current_instruction = call;
  print_value_alone(cell);
  if (text) return_field_text();
  return next_instruction(call);
}
}  // namespace

// Out of line: the dispatch loop grows by a call alone. Mostly the field
// still waits in the record buffer and is a word: its bytes, measured
// already, go from there to the output, with nothing lent or terminated.
// This way saves few registers; anything else goes the general way.
[[gnu::noinline]] Instruction* exec_print_statement(Instruction* push) {
  if (kFastPaths && eval_depth + 2 <= kEvalStackSize) [[likely]] {
    Instruction* element = next_instruction(push);
    const WaitingField field = reach_waiting_field(element);
    const char* text = record_text() + field.start;
    if (field.cell && (field.length == 0 || !may_start_number(text[0]))) [[likely]] {
      Instruction* pop = next_instruction(element);
      Instruction* call = next_instruction(next_instruction(pop));
      binding_slots[pop->op1.raw] = ref_of(field.cell);
      current_instruction = call;
      Instruction* after = next_instruction(call);
      print_record_text_line(text, field.length);
      return after;
    }
  }
  return print_statement_generally(push);
}

}  // namespace quib
