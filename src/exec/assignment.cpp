// ASSIGN, COPY and CONCAT, and assign_value, the copy of a text and number
// into an existing VALUE that they and several built-ins share.
#include <cstring>
#include <string>

#include "exec/operands.h"
#include "exec/operations.h"
#include "runtime/value.h"

namespace quib {
namespace {

// Reused by every CONCAT, so a concatenation allocates only when it is
// longer than any before it. Its length is bounded by the data heap alone.
std::string concat_buffer;

}  // namespace

void assign_value(Value* target, const Value* source) {
  if (!has_text(source)) {
    if (has_text(target)) release_text(target);
    return;
  }
  // A number whose text is still due passes on as a number, its text due
  // in the target too.
  if (number_text_due(source)) {
    copy_due_number(target, source);
    return;
  }
  // Learnt once on the source (a constant, say), the kind of its text
  // passes to every copy instead of being tested on each.
  if (!text_kind_known(source)) value_looks_numeric(source);
  target->number = source->number;
  copy_text(target, source);
}

void exec_assign(Instruction* in) {
  assign_value(variable_value(symbol_operand(in->op1)), value_operand(in->op2));
}

void exec_copy(Instruction* in) { assign_value(value_operand(in->op1), value_operand(in->op2)); }

void exec_concat(Instruction* in) {
  Value* a = value_operand(in->op1);
  const Value* b = value_operand(in->op2);
  concat_buffer.assign(text_of(a));
  concat_buffer.append(text_of(b));
  store_text(a, concat_buffer.data(), concat_buffer.size());
  scan_number(a);
}

}  // namespace quib
