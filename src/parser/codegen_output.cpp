#include "parser/codegen_output.h"

#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/opcodes.h"
#include "parser/codegen_expressions.h"
#include "parser/codegen_operands.h"
#include "parser/emit.h"
#include "plan/shapes.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"
#include "scanner/scanner.h"

namespace quib {
namespace {

void begin_output_statement() {
  emit(PUSH, op_raw(kArgumentMarker), op_none());
  in_print = 1;
  redirect_allowed = 1;
}

// The format and the file name are read only by the CALL, so a temporary
// that holds one stays reserved until then and is released with the
// statement. They are kept here, not on the pending-operand list, whose
// entries are the marker and the arguments; output statements do not nest,
// so one statement's two are all there ever are.
const Value* held_until_call[2];
int held_count = 0;

void keep_until_call(Value* v) {
  consume_operand(v);
  if (is_temporary(v)) held_until_call[held_count++] = v;
}

void release_held() {
  while (held_count > 0) release_operand(held_until_call[--held_count]);
}

void end_output_statement(const char* function) {
  emit(CALL, op_symbol(lookup_symbol(function)), op_none());
  release_pending();
  release_held();
  end_argument_count();
  redirect_allowed = 0;
}

}  // namespace

void translate_print_mark() {
  begin_output_statement();
  push_pending(nullptr);
  begin_argument_count();
}

// The record is passed as `print $0` passes it, bound to a slot and pushed
// through its alias, so that the speed layer finds the one shape of a field
// handed to a built-in.
void translate_empty_print_list() {
  lays_down(Shape::kElementPopPushCall);
  emit(ELEMENT, op_symbol(field_array), op_value(zero_value));
  const int slot = take_binding_slot(false);
  emit(POP, op_slot(slot), op_none());
  emit(PUSH, op_value(alias_table[slot]), op_none());
}

void translate_print() { end_output_statement("print"); }

void translate_printf_mark() { begin_output_statement(); }

void translate_printf_format(Value* format) {
  lays_down(Shape::kElementPopPush);
  emit(PUSH, op_value(format), op_none());
  push_pending(nullptr);
  keep_until_call(format);
  begin_argument_count();
}

void translate_printf() { end_output_statement("printf"); }

void translate_redirection(Value* file_name) {
  lays_down(Shape::kElementPopPush);
  emit(PUSH, op_value(file_name), op_none());
  emit(PUSH, op_raw(kRedirectMarker), op_none());
  keep_until_call(file_name);
}

void end_output_line() { in_print = 0; }

}  // namespace quib
