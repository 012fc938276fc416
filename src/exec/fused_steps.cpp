// `v op= x` as one step. The translator lays it down as three instructions
//   ASSIGN t, v    op t, x    COPY v, t
// and in a loop that sums or counts, v holds a number whose text is due
// and the result's text keeps its length. Then every store the three
// handlers make lands where it already is: no block changes size, t ends
// with the result and v's marks, v with the result and its own marks. The
// step makes just those stores; in any other case it runs the handlers.
#include "exec/binding.h"
#include "exec/executor.h"
#include "exec/opcodes.h"
#include "exec/operations.h"
#include "runtime/number_text.h"
#include "runtime/value.h"

namespace quib {
namespace {

Value* value_at(Ref r) { return reinterpret_cast<Value*>(heap_base + r); }

// What an operand names while its instruction runs: with `bound`, an
// alias stands for its binding slot, as run_bound makes it.
template <bool bound>
Ref operand_ref(const Operand& op) {
  if constexpr (bound) {
    const int alias = alias_index_of(op.raw);
    if (alias >= 0) return binding_slots[alias];
  }
  return op.ref;
}

// What ASSIGN, then set_number in the arithmetic, then COPY leave, when
// each takes its in-place path; false, with nothing changed, when one of
// them would not. The arithmetic's own test of x (value_looks_numeric)
// is made here too, as it would be made there: it only records x's kind.
template <bool bound>
bool update_in_place(const Instruction* assign, const Instruction* arithmetic,
                     const Instruction* copy) {
  const Ref symbol = operand_ref<bound>(assign->op1);
  if (!symbol) return false;
  const Symbol* temporary = reinterpret_cast<const Symbol*>(heap_base + symbol);
  if (temporary->kind != kKindVariable) return false;
  const Ref t_ref = temporary->target;
  const Ref v_ref = operand_ref<bound>(assign->op2);
  const Ref x_ref = operand_ref<bound>(arithmetic->op2);
  // The one shape whose stores are worked out below: three distinct
  // VALUEs, t between v and itself.
  if (!t_ref || !v_ref || !x_ref || t_ref == v_ref || t_ref == x_ref) return false;
  if (operand_ref<bound>(arithmetic->op1) != t_ref || operand_ref<bound>(copy->op1) != v_ref ||
      operand_ref<bound>(copy->op2) != t_ref)
    return false;
  Value* t = value_at(t_ref);
  Value* v = value_at(v_ref);
  const Value* x = value_at(x_ref);
  if (!holds_due_number(v) || !t->text) return false;
  const DueMarks due = due_marks_of(v);
  const size_t length = due_text_length(due);
  // copy_due_number keeps both blocks where the due text fits them.
  if (!fits_in_place(t->text, length) || !fits_in_place(v->text, length)) return false;
  if (!x->text || !value_looks_numeric(x)) return false;
  const uint16_t opcode = arithmetic->opcode;
  float result;
  // Sums and counts take one float operation here; the others, which may
  // divide by zero or work on 16-bit integers, ask the arithmetic group.
  if (opcode == ADD) {
    result = v->number + x->number;
  } else if (opcode == SUB) {
    result = v->number - x->number;
  } else {
    if (divides_by_zero(opcode, x->number)) return false;
    result = arithmetic_result(opcode, v->number, x->number);
  }
  // set_number keeps t's block and marks only for a text of the same length.
  if (!keeps_fixed6_length(v->number, length, result)) return false;

  store_due_number_in_place(t, due, result);
  // COPY gives v the marks t took from it, and the number.
  store_due_number_in_place(v, result);
  return true;
}

}  // namespace

void exec_update(Instruction* assign) {
  Instruction* arithmetic = next_instruction(assign);
  Instruction* copy = next_instruction(arithmetic);
  if (!update_in_place<false>(assign, arithmetic, copy)) {
    exec_assign(assign);
    current_instruction = arithmetic;
    exec_arithmetic(arithmetic);
    current_instruction = copy;
    exec_copy(copy);
  }
  current_instruction = copy;
}

void exec_bound_update(Instruction* assign) {
  Instruction* arithmetic = next_instruction(assign);
  Instruction* copy = next_instruction(arithmetic);
  if (!update_in_place<true>(assign, arithmetic, copy)) {
    run_bound<exec_assign>(assign);
    current_instruction = arithmetic;
    run_bound<exec_arithmetic>(arithmetic);
    current_instruction = copy;
    run_bound<exec_copy>(copy);
  }
  current_instruction = copy;
}

}  // namespace quib
