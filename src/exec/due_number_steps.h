// The two stores and the comparison that fused steps make in place of an
// ASSIGN or an EQ when the VALUEs involved hold numbers whose texts are due
// (the constants 1 and 0, a truth value, getline's result). Each does just
// what the handler would leave, or reports that the handler must run.
#pragma once
#include <bit>
#include <cstdint>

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

namespace due_length_detail {
// The bits of the first float at or above `bound` and of the last one
// below it, found from the float nearest to it.
constexpr uint32_t first_at_least(double bound) {
  uint32_t b = std::bit_cast<uint32_t>(static_cast<float>(bound));
  while (static_cast<double>(std::bit_cast<float>(b)) < bound) ++b;
  while (b > 0 && static_cast<double>(std::bit_cast<float>(b - 1)) >= bound) --b;
  return b;
}
constexpr uint32_t last_below(double bound) {
  uint32_t b = std::bit_cast<uint32_t>(static_cast<float>(bound));
  while (static_cast<double>(std::bit_cast<float>(b)) >= bound) --b;
  while (static_cast<double>(std::bit_cast<float>(b + 1)) < bound) ++b;
  return b;
}
// For a text of k bytes after its sign (k from 8, one digit, to 22,
// fifteen), the bits of the positive floats keeps_fixed6_length accepts
// for that many digits: from 10^(d-1) (0 for one digit) to below
// 10^d - 1. Every other k has no float (the first bound above the last).
struct BitRange {
  uint32_t first;
  uint32_t last;
};
struct DigitRanges {
  BitRange by_length[32];
};
constexpr DigitRanges make_digit_ranges() {
  DigitRanges r{};
  double power = 1;  // 10^(d-1)
  for (int k = 0; k < 32; ++k) r.by_length[k] = {1, 0};
  for (int d = 1; d <= 15; ++d, power *= 10)
    r.by_length[d + 7] = {d == 1 ? 0u : first_at_least(power), last_below(power * 10 - 1)};
  return r;
}
inline constexpr DigitRanges kDigitRanges = make_digit_ranges();
}  // namespace due_length_detail

/// keeps_fixed6_length(was, length, x) for the length of a due text (8 to
/// 23 bytes), by two compares of x's bits: x with was's sign taken off
/// (a sign bit left means the signs differ) against the range of floats
/// with the digits the text has.
[[gnu::always_inline]] inline bool keeps_due_length(float was, size_t length, float x) {
  const uint32_t sign = std::bit_cast<uint32_t>(was) & 0x80000000u;
  const uint32_t magnitude = std::bit_cast<uint32_t>(x) ^ sign;
  const due_length_detail::BitRange range =
      due_length_detail::kDigitRanges.by_length[(length - (sign >> 31)) & 31];
  return magnitude >= range.first && magnitude <= range.last;
}

/// Whether three VALUEs hold due numbers (holds_due_number), the first
/// of them with the text of a one-digit whole number ("1.000000", 8
/// bytes), by one test of their three blocks' marks.
[[gnu::always_inline]] inline bool hold_due_numbers_first_of_8(const Value* a, const Value* b,
                                                               const Value* c) {
  using namespace value_marks;
  constexpr uint16_t kDueNumber = kNumberTextDue | kNumericKnown | kNumeric;
  if (!a->text || !b->text || !c->text) return false;
  const uint16_t first = heap_text_marks(a->text);
  const uint16_t all = first & heap_text_marks(b->text) & heap_text_marks(c->text);
  return ((all & kDueNumber) | (first & kDueLengthBits)) == kDueNumber;
}

/// fits_in_place(block, 8) && fits_in_place(block, length) for a length
/// of 8 to 71 bytes (a held 1's text and a count's), by one compare: the
/// capacity from length + 1 to 72.
[[gnu::always_inline]] inline bool fits_8_and_in_place(Ref block, size_t length) {
  return heap_text_capacity(block) - 1 - length < 72 - length;
}

/// store_due_number_in_place(target, due, x) and (target, x) for a target
/// whose text block `text` the caller has read, and the heap's base as it
/// read it: the same bytes, without reading them again after each store.
[[gnu::always_inline]] inline void store_due_at(uint8_t* base, Value* target, Ref text,
                                                DueMarks due, float x) {
  using namespace value_marks;
  target->number = x;
  uint16_t& marks = *reinterpret_cast<uint16_t*>(base + text - 2);
  marks = static_cast<uint16_t>((marks & kHeapState) | (due.bits & kAll));
  base[text] = '\0';
}
[[gnu::always_inline]] inline void store_due_at(uint8_t* base, Value* target, Ref text, float x) {
  base[text] = '\0';
  target->number = x;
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
