// The array instructions: ELEMENT, the for-in steps FIRSTKEY and NEXTKEY
// on the one shared iterator, and the membership test MEMBER.
#include <cstring>

#include "driver/exit.h"
#include "exec/binding.h"
#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "records/fields.h"
#include "runtime/array.h"
#include "runtime/value.h"

namespace quib {

void exec_element(Instruction* in) {
  Value* element = constant_field_cell(in);
  if (!element) element = array_element(symbol_operand(in->op1), value_operand(in->op2));
  // Tested like PUSH: an unchecked push past the last entry would write
  // outside the stack.
  push_entry(ref_of(element));
}

void exec_first_key(Instruction* in) {
  const Symbol* array = symbol_operand(in->op2);
  if (!array || array->kind != kKindArray) fatal_error(kMsgExpectedArray);
  Assoc* first = first_element(array);
  if (!first) {
    condition_flag = 1;
    return;
  }
  Value* variable = variable_value(symbol_operand(in->op1));
  for_in_iterator = first;
  assign_value(variable, deref<Value>(first->key));
  condition_flag = 0;
}

void exec_next_key(Instruction* in) {
  // The iterator is shared: an inner loop leaves it on its own array's
  // last element, which ends the outer loop too.
  if (!for_in_iterator || for_in_iterator->last) {
    condition_flag = 1;
    return;
  }
  Value* variable = variable_value(symbol_operand(in->op1));
  for_in_iterator = deref<Assoc>(for_in_iterator->next);
  assign_value(variable, deref<Value>(for_in_iterator->key));
  condition_flag = 0;
}

void exec_member(Instruction* in) {
  const Value* subscript = value_operand(in->op1);
  const Symbol* array = symbol_operand(in->op2);
  // Anything but an array holds no element; its target is no element list.
  const Assoc* a = array && array->kind == kKindArray ? first_element(array) : nullptr;
  const char* text = text_of(subscript);
  if (looks_numeric(text)) {
    const float wanted = subscript->number;
    for (; a; a = next_element(a)) {
      if (deref<Value>(a->key)->number == wanted) break;
    }
  } else {
    for (; a; a = next_element(a)) {
      if (std::strcmp(text_of(deref<Value>(a->key)), text) == 0) break;
    }
  }
  condition_flag = a ? 0 : 1;
}

}  // namespace quib
