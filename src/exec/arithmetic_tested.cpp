#include "exec/arithmetic_tested.h"

#include "exec/due_number_steps.h"
#include "exec/executor.h"
#include "exec/opcodes.h"
#include "exec/operations.h"
#include "exec/tested_truth_step.h"
#include "runtime/fast_paths.h"
#include "runtime/number_text.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {
namespace {

// ASSIGN t, v    MOD V(t), x    EQ V(t), z where v holds a due number, x
// a text known to be numeric, both numbers truncate within 32 bits and x's
// low 16 bits are not 0, and t's block holds both v's text and the
// remainder's in place: ASSIGN would copy v's number and marks into t's
// block, and the remainder's set_number would give it the remainder and
// the due marks of its text's length. Only that last store is made. The
// comparison of the two due numbers then sets the flag, as
// compare_due_numbers does. False, with nothing changed, in any other case.
[[gnu::always_inline]] inline bool remainder_compared(const Instruction* assign,
                                                      const Instruction* arithmetic,
                                                      Instruction* eq) {
  using namespace value_marks;
  constexpr uint16_t kDueNumber = kNumberTextDue | kNumericKnown | kNumeric;
  constexpr uint16_t kKnownNumeric = kNumericKnown | kNumeric;
  if (!kFastPaths || arithmetic->opcode != MOD) return false;
  uint8_t* const base = heap_base;
  // The plan found three distinct VALUEs, t the arithmetic's first operand
  // and the comparison's (fixed_assign_arithmetic_shape).
  Value* t = reinterpret_cast<Value*>(
      base + reinterpret_cast<const Symbol*>(base + assign->op1.ref)->target);
  const Value* v = reinterpret_cast<const Value*>(base + assign->op2.ref);
  const Value* x = reinterpret_cast<const Value*>(base + arithmetic->op2.ref);
  const Value* z = reinterpret_cast<const Value*>(base + eq->op2.ref);
  const Ref t_text = t->text;
  if (!v->text || !t_text || !x->text || !z->text) return false;
  const uint16_t v_marks = heap_text_marks(v->text);
  if ((v_marks & kDueNumber) != kDueNumber ||
      (heap_text_marks(x->text) & kKnownNumeric) != kKnownNumeric ||
      (heap_text_marks(z->text) & kDueNumber) != kDueNumber)
    return false;
  if (!fits_in_place(t_text, due_text_length(DueMarks{v_marks}))) return false;
  const float a = v->number, b = x->number;
  if (!(a > -2147483648.0f && a < 2147483648.0f && b > -2147483648.0f && b < 2147483648.0f))
    return false;
  // The 16-bit remainder the arithmetic group takes: an int below 2^15 in
  // magnitude, so its text is its digits, a sign when it is negative
  // (never for 0, whose float is +0), and ".000000".
  const auto i = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(a)));
  const auto j = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(b)));
  if (j == 0) return false;
  const int r = i % j;
  const size_t length = (r < 0 ? 8 : 7) + decimal_digits(static_cast<uint32_t>(r < 0 ? -r : r));
  if (!fits_in_place(t_text, length)) return false;
  const float result = static_cast<float>(r);
  t->number = result;
  uint16_t& marks = *reinterpret_cast<uint16_t*>(base + t_text - 2);
  marks =
      static_cast<uint16_t>((marks & kHeapState) | kDueNumber | (length - 8) << kDueLengthShift);
  base[t_text] = '\0';
  // z is read after the store: it may be t itself.
  condition_flag = result == z->number;
  return true;
}

// The ASSIGN, the arithmetic and the comparison, by the fast path above
// or by the steps each runs as otherwise; the flag set, and the current
// instruction the comparison.
[[gnu::always_inline]] inline Instruction* arithmetic_compared(Instruction* assign) {
  Instruction* arithmetic = next_instruction(assign);
  Instruction* eq = next_instruction(arithmetic);
  if (!remainder_compared(assign, arithmetic, eq)) {
    exec_assign_arithmetic(assign);
    current_instruction = eq;
    compare_due_numbers(eq);
  }
  current_instruction = eq;
  return eq;
}

}  // namespace

Instruction* exec_arithmetic_tested(Instruction* assign) {
  return exec_truth_value_test(arithmetic_compared(assign));
}

Instruction* exec_arithmetic_given(Instruction* assign) {
  return given_truth_tail(arithmetic_compared(assign));
}

}  // namespace quib
