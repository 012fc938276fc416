// The fused steps of `length(f)` on a lent field, and of `length(v)` on a
// variable or a constant (exec/lent_length.h).
// Nothing between the PUSH marker and the CALL can reach a field, and
// length reads its argument's text alone, so when the field's text still
// waits in the record buffer its length is the length the split found.
// The stack, the binding slot and @@RV@@ are left as the five instructions
// leave them; the update, the sum and the comparison after them make the
// stores their handlers make when every VALUE keeps its block, and run the
// handlers otherwise. A held truth test in front, whose temporary the
// result is passed into, has its store of 1 made only where that ASSIGN
// does not overwrite it.
#include "exec/lent_length.h"

#include <cstring>

#include "builtins/count_result.h"
#include "exec/due_number_steps.h"
#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/jumps.h"
#include "exec/opcodes.h"
#include "exec/operations.h"
#include "plan/steps.h"
#include "plan/tables.h"
#include "records/fields.h"
#include "runtime/fast_paths.h"
#include "runtime/number_text.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {

namespace {

Value* value_at(Ref r) { return reinterpret_cast<Value*>(heap_base + r); }

// The five instructions one by one: for a field not lent, or a stack
// without room for the two pushes. Returns the instruction after the CALL.
// (The loan's entries of the other steps are left to them alone, so that
// the dispatch loop keeps them inlined.)
[[gnu::noinline, gnu::cold]] Instruction* call_by_steps(Instruction* marker) {
  push_entry(marker->op1.raw);
  Instruction* element = next_instruction(marker);
  current_instruction = element;
  exec_element(element);
  Instruction* pop = next_instruction(element);
  // The POP and the PUSH of its alias leave the stack as the ELEMENT left it.
  binding_slots[pop->op1.raw] = static_cast<Ref>(eval_stack[eval_depth - 1]);
  Instruction* call = next_instruction(next_instruction(pop));
  current_instruction = call;
  exec_call(call);
  return next_instruction(call);
}

// ASSIGN t, V(@@RV@@) into a temporary: rv's due number passed on in
// place where t's block holds it, else the handler.
[[gnu::always_inline]] inline void pass_result(Instruction* assign) {
  if (!assign_due_in_place(assign)) {
    current_instruction = assign;
    exec_assign(assign);
  }
}

// ASSIGN u, v    ADD (or SUB) V(u), V(t)    COPY v, V(u), the plan having
// found u a temporary, v neither u nor t, and no alias, for a t just given
// the due number `count` in place: the stores the three handlers make when
// v holds a due number and the result's text keeps the length of v's
// (store_update_in_place, as exec_update makes them), else the handlers.
[[gnu::always_inline]] inline Instruction* update_with_known_count(Instruction* assign,
                                                                   float count) {
  Instruction* arithmetic = next_instruction(assign);
  Instruction* copy = next_instruction(arithmetic);
  Value* u = value_at(reinterpret_cast<const Symbol*>(heap_base + assign->op1.ref)->target);
  Value* v = value_at(assign->op2.ref);
  if (holds_due_number(v) && u->text) {
    const DueMarks due = due_marks_of(v);
    const size_t length = due_text_length(due);
    if (fits_in_place(u->text, length) && fits_in_place(v->text, length)) {
      const float result = arithmetic->opcode == ADD ? v->number + count : v->number - count;
      if (store_update_in_place(u, v, due, length, result)) {
        current_instruction = copy;
        return next_instruction(copy);
      }
    }
  }
  current_instruction = assign;
  exec_update(assign);
  return next_instruction(copy);
}

// The same where t holds the count: its number, when t holds a due number;
// else the handlers.
[[gnu::always_inline]] inline Instruction* update_with_count(Instruction* assign) {
  const Value* t = value_at(next_instruction(assign)->op2.ref);
  if (holds_due_number(t)) return update_with_known_count(assign, t->number);
  current_instruction = assign;
  exec_update(assign);
  return next_instruction(next_instruction(next_instruction(assign)));
}

// The relation of two numbers that the comparison `opcode` tests.
[[gnu::always_inline]] inline bool holds(uint16_t opcode, float x, float y) {
  switch (opcode) {
    case EQ:
      return x == y;
    case NE:
      return x != y;
    case GE:
      return x >= y;
    case LE:
      return x <= y;
    case LT:
      return x < y;
    default:
      return x > y;  // GT
  }
}

[[gnu::noinline, gnu::cold]] void compare_by_handler(Instruction* c) {
  switch (c->opcode) {
    case EQ:
      exec_equal(c);
      break;
    case NE:
      exec_not_equal(c);
      break;
    default:
      exec_ordered(c);
      break;
  }
}

// C V(t), x and the test of the truth value C leaves, the plan having
// found x no alias and the truth value's shape (kTestedTruthValue); t holds
// the count. A due number and a numeric x compare by their numbers, as the
// handlers compare them; anything else runs the handler.
[[gnu::always_inline]] inline Instruction* tested_count(Instruction* c) {
  current_instruction = c;
  condition_flag = 0;
  const Value* t = value_at(c->op1.ref);
  const Value* x = value_at(c->op2.ref);
  if (holds_due_number(t) && value_looks_numeric(x)) {
    condition_flag = holds(c->opcode, t->number, x->number);
  } else {
    compare_by_handler(c);
  }
  return exec_truth_value_test(c);
}

}  // namespace

namespace {

// C V(t), x and its tested truth value as tested_count takes them, for a t
// just given the due number `count` in place.
[[gnu::always_inline]] inline Instruction* tested_known_count(Instruction* c, float count) {
  current_instruction = c;
  condition_flag = 0;
  const Value* x = value_at(c->op2.ref);
  if (value_looks_numeric(x)) {
    condition_flag = holds(c->opcode, count, x->number);
  } else {
    compare_by_handler(c);
  }
  return exec_truth_value_test(c);
}

// The ASSIGN of a held truth test whose store the step owes (see
// held_length_step): made before anything else could see the temporary.
[[gnu::always_inline]] inline void pay_held_store(Instruction* owed) {
  if (owed && !assign_due_in_place(owed)) {
    current_instruction = owed;
    exec_assign(owed);
  }
}

// The step's tail after the call: the ASSIGN of the result and what reads
// it, as `step` says.
template <uint8_t kCall, uint8_t kUpdate>
[[gnu::always_inline]] inline Instruction* run_tail(Instruction* after, uint8_t step) {
  if (step == kCall) return after;
  pass_result(after);
  Instruction* user = next_instruction(after);
  return step == kUpdate ? update_with_count(user) : tested_count(user);
}

// The same for a field's steps, which may also add to the result before
// the update (kStepLentLengthSumUpdate): its ASSIGN and arithmetic run as
// their own step runs them.
[[gnu::always_inline]] inline Instruction* field_tail(Instruction* after, uint8_t step) {
  if (step != kStepLentLengthSumUpdate)
    return run_tail<kStepLentLength, kStepLentLengthUpdate>(after, step);
  current_instruction = after;
  exec_assign_arithmetic(after);
  return update_with_count(next_instruction(next_instruction(after)));
}

// ASSIGN t, V(@@RV@@)    ADD (or SUB) V(t), y    and the update after them,
// @@RV@@ holding the due count x with the marks `due`, its text of
// `length` bytes, and t's block that text: the stores of the ASSIGN and
// the arithmetic where set_number keeps t's block (its marks for a text of
// the same length, or those of the sum's length where the block holds it),
// as exec_assign_arithmetic makes them, t's first store overwritten by the
// second. Null, with nothing stored, when y is not a numeric text or t's
// block would change.
[[gnu::always_inline]] inline Instruction* sum_with_known_count(Instruction* after, Value* t,
                                                                DueMarks due, size_t length,
                                                                float x) {
  Instruction* arithmetic = next_instruction(after);
  const Value* y = value_at(arithmetic->op2.ref);
  // The arithmetic's own test of y, as it would be made there.
  if (!y->text || !value_looks_numeric(y)) return nullptr;
  const float sum = arithmetic->opcode == ADD ? x + y->number : x - y->number;
  Instruction* user = next_instruction(arithmetic);
  if (keeps_fixed6_length(x, length, sum)) {
    store_due_number_in_place(t, due, sum);
  } else if (const size_t whole = whole_fixed6_length(sum);
             whole && fits_in_place(t->text, whole)) {
    store_due_number_in_place(t, whole, sum);
  } else {
    return nullptr;
  }
  return update_with_known_count(user, sum);
}

// PUSH marker, ELEMENT, POP, PUSH alias, CALL length, then the tail that
// `step` says: returns the instruction after them. `owed`, when not null,
// is the held truth test's ASSIGN into the temporary that the tail's
// ASSIGN writes, whose store is made only where that ASSIGN would not
// overwrite all of it.
// kSum: the step is kStepLentLengthSumUpdate, whose family has functions
// of its own, so that the others keep their paths short.
template <bool kSum>
[[gnu::always_inline]] inline Instruction* field_length_step(Instruction* marker, uint8_t step,
                                                             Instruction* owed) {
  if constexpr (kSum) step = kStepLentLengthSumUpdate;
  Instruction* element = next_instruction(marker);
  Instruction* pop = next_instruction(element);
  Instruction* call = next_instruction(next_instruction(pop));
  // The two pushes are what could fail (a full stack): the steps run then.
  const LentLength lent = kFastPaths && eval_depth + 2 <= kEvalStackSize
                              ? lend_field_length(element)
                              : LentLength{nullptr, 0};
  if (!lent.cell) {
    pay_held_store(owed);
    Instruction* after = call_by_steps(marker);
    return kSum ? field_tail(after, kStepLentLengthSumUpdate)
                : run_tail<kStepLentLength, kStepLentLengthUpdate>(after, step);
  }
  Value* cell = lent.cell;
  const size_t length = lent.length;
  // The marker and the field pushed, then taken off by the call.
  eval_stack[eval_depth] = marker->op1.raw;
  eval_stack[eval_depth + 1] = ref_of(cell);
  binding_slots[pop->op1.raw] = ref_of(cell);
  current_instruction = call;
  // A record is shorter than the heap: the count is below 2^24.
  const auto count = static_cast<uint32_t>(length);
  Value* rv = rv_value();
  Instruction* after = next_instruction(call);
  if (step != kStepLentLength) {
    // set_count's first case, @@RV@@ already holding a due text of the
    // count's length, and the ASSIGN's in place: t takes rv's marks and
    // the count.
    const size_t text_length = decimal_digits(count) + 7;
    if (holds_due_number(rv) && due_text_length(rv) == text_length) {
      Value* t = value_at(reinterpret_cast<const Symbol*>(heap_base + after->op1.ref)->target);
      if (t->text && fits_in_place(t->text, text_length)) {
        const auto x = static_cast<float>(count);
        if constexpr (kSum) {
          if (Instruction* next =
                  sum_with_known_count(after, t, due_marks_of(rv), text_length, x)) {
            rv->number = x;
            return next;
          }
        } else {
          rv->number = x;
          store_due_number_in_place(t, due_marks_of(rv), x);
          Instruction* user = next_instruction(after);
          return step == kStepLentLengthUpdate ? update_with_known_count(user, x)
                                               : tested_known_count(user, x);
        }
      }
    }
  }
  pay_held_store(owed);
  set_count(rv, count);
  return kSum ? field_tail(after, kStepLentLengthSumUpdate)
              : run_tail<kStepLentLength, kStepLentLengthUpdate>(after, step);
}

// PUSH marker, PUSH v, CALL length, v a VALUE: its text's length, as the
// call measures it (a due number's text written first). Returns the
// instruction after the CALL.
[[gnu::noinline, gnu::cold]] Instruction* value_call_by_steps(Instruction* marker) {
  Instruction* push = next_instruction(marker);
  Instruction* call = next_instruction(push);
  push_entry(marker->op1.raw);
  current_instruction = push;
  push_entry(push->op1.raw);
  current_instruction = call;
  exec_call(call);
  return next_instruction(call);
}
[[gnu::always_inline]] inline Instruction* length_of_value(Instruction* marker) {
  if (!kFastPaths || eval_depth + 2 > kEvalStackSize) return value_call_by_steps(marker);
  Instruction* push = next_instruction(marker);
  Instruction* call = next_instruction(push);
  eval_stack[eval_depth] = marker->op1.raw;
  eval_stack[eval_depth + 1] = push->op1.raw;
  current_instruction = call;
  // A text lies within the heap: the count is below 2^24.
  const size_t length = std::strlen(text_of(value_at(push->op1.ref)));
  set_count(rv_value(), static_cast<uint32_t>(length));
  return next_instruction(call);
}

// The variable's family in a function of its own, so that the field's,
// the hot one, keeps its path short.
[[gnu::noinline]] Instruction* value_length_step(Instruction* marker, uint8_t step) {
  Instruction* after = length_of_value(marker);
  return run_tail<kStepValueLength, kStepValueLengthUpdate>(after, step);
}

// The call alone, whose result goes to a step of its own, kept apart
// from the tails so that its path saves no more registers than it uses.
[[gnu::noinline]] Instruction* field_length_alone(Instruction* marker) {
  return field_length_step<false>(marker, kStepLentLength, nullptr);
}

// The call with the ASSIGN of its result and the update or comparison.
[[gnu::noinline]] Instruction* field_length_tail(Instruction* marker, uint8_t step) {
  return field_length_step<false>(marker, step, nullptr);
}

// The call with `v += length(f) + y` after it.
[[gnu::noinline]] Instruction* field_length_sum(Instruction* marker) {
  return field_length_step<true>(marker, kStepLentLengthSumUpdate, nullptr);
}

// The held truth test as its own step runs it (exec_truth_held): a copy,
// so that the dispatch loop remains that step's only caller and keeps it
// inlined. Returns the instruction it goes on at.
[[gnu::noinline, gnu::cold]] Instruction* held_test_by_steps(Instruction* assign) {
  if (held_truth_state != kHeldTruthSettled) {
    if (!assign_due_in_place(assign)) {
      exec_assign(assign);
      Instruction* eq = next_instruction(assign);
      compare_due_numbers(eq);
      Instruction* jump = next_instruction(eq);
      if (condition_flag == 0) return jump->next ? next_instruction(jump) : jump;
      current_instruction = jump;
      return jump_target(jump);
    }
    if (held_truth_state == kHeldTruthAlone) held_truth_state = kHeldTruthSettled;
  }
  condition_flag = 0;
  return next_instruction(next_instruction(next_instruction(assign)));
}

// ASSIGN t, 1    EQ V(t), 0    GOTO L, the held truth test of an item
// without a pattern (or of a pattern's true arm, entered at its ASSIGN),
// then the length step of a field whose result's ASSIGN writes t. Where
// the held test would store the due 1 in place (no block changes, nothing
// is asked of the heap), the store is owed: the ASSIGN of the result,
// taking its in-place path, overwrites every byte it would have made (t's
// number, the high byte of its marks, the terminator that stands for its
// text), and nothing between reads t. Every other path makes the store
// first.
template <bool kSum>
[[gnu::always_inline]] inline Instruction* held_length_step(Instruction* assign, uint8_t step) {
  Instruction* marker = next_instruction(next_instruction(next_instruction(assign)));
  const uint8_t length_step = kSum                                ? kStepLentLengthSumUpdate
                              : step == kStepHeldLentLengthUpdate ? kStepLentLengthUpdate
                                                                  : kStepLentLengthTested;
  const Value* one = value_at(assign->op2.ref);
  const Value* t = value_at(reinterpret_cast<const Symbol*>(heap_base + assign->op1.ref)->target);
  if (!holds_due_number(one) || !t->text || !fits_in_place(t->text, due_text_length(one)))
      [[unlikely]] {
    Instruction* after = held_test_by_steps(assign);
    if (after != marker) return after;
    return field_length_step<kSum>(marker, length_step, nullptr);
  }
  // The test of 1 against 0 never holds.
  condition_flag = 0;
  return field_length_step<kSum>(marker, length_step, assign);
}
[[gnu::noinline]] Instruction* held_length_tail(Instruction* assign, uint8_t step) {
  return held_length_step<false>(assign, step);
}
[[gnu::noinline]] Instruction* held_length_sum(Instruction* assign) {
  return held_length_step<true>(assign, kStepHeldLentLengthSumUpdate);
}

// The in-place runs of the steps of a lent field's length, with what reads
// the result: the update `v += length(f)` (kUpdate), the sum
// `v += length(f) + y` (kSum) or the comparison `length(f) > x` and its
// truth value's test (kTested); behind a held truth test (kHeld), whose
// store of 1 is owed as held_length_step owes it, or not.
enum class Tail { kUpdate, kSum, kTested };

// The general step, which the in-place run falls back on.
template <bool kHeld, Tail kTail>
[[gnu::always_inline]] inline Instruction* general_step(Instruction* first) {
  if constexpr (kHeld && kTail == Tail::kSum) return held_length_sum(first);
  if constexpr (kHeld && kTail != Tail::kSum)
    return held_length_tail(
        first, kTail == Tail::kUpdate ? kStepHeldLentLengthUpdate : kStepHeldLentLengthTested);
  if constexpr (!kHeld && kTail == Tail::kSum) return field_length_sum(first);
  if constexpr (!kHeld && kTail != Tail::kSum)
    return field_length_tail(
        first, kTail == Tail::kUpdate ? kStepLentLengthUpdate : kStepLentLengthTested);
}

// The step from `first` (the held test's ASSIGN, or the marker) where each
// of its parts takes its in-place path: the count's text fits t's block
// (and the held 1's does), @@RV@@ holds a due text of the count's length,
// and then
// - kUpdate: v's due number and the result keep their length in u's and
//   v's blocks;
// - kSum: y is numeric, the sum's text has the count's length or is a
//   whole number's that fits t's block, and the update as kUpdate;
// - kTested: x is known to be numeric; the truth value's test after the
//   comparison runs as that step's own.
// Every test is made before anything the general step would not store
// the same way, so that where one fails the general step runs from the
// start as if this had not run: the field's loan (which marks it touched),
// the pushes and the binding, and y's kind, found as the arithmetic finds
// it, are made again there the same. The stores are those the general
// step makes on its in-place path.
template <bool kHeld, Tail kTail>
[[gnu::noinline, gnu::flatten]] Instruction* length_in_place(Instruction* first) {
  Instruction* marker = kHeld ? next_instruction(next_instruction(next_instruction(first))) : first;
  Instruction* element = next_instruction(marker);
  if (!kFastPaths || eval_depth + 2 > kEvalStackSize) [[unlikely]]
    return general_step<kHeld, kTail>(first);
  const LentLength lent = lend_field_length(element);
  if (!lent.cell) [[unlikely]]
    return general_step<kHeld, kTail>(first);
  // The pushes and the binding, made first of all as the general step
  // makes them on every path (the marker's PUSH pushes kArgumentMarker,
  // as the plan found).
  Instruction* pop = next_instruction(element);
  eval_stack[eval_depth] = kArgumentMarker;
  eval_stack[eval_depth + 1] = ref_of(lent.cell);
  binding_slots[pop->op1.raw] = ref_of(lent.cell);
  Instruction* call = next_instruction(next_instruction(pop));
  Instruction* result = next_instruction(call);  // ASSIGN t, V(@@RV@@)
  // ADD (or SUB) V(t), y, for kSum; then ASSIGN u, v, ADD (or SUB) V(u),
  // V(t) and COPY v, V(u); or C V(t), x.
  Instruction* sum = next_instruction(result);
  Instruction* update = kTail == Tail::kSum ? next_instruction(sum) : sum;
  Value* t = value_at(reinterpret_cast<const Symbol*>(heap_base + result->op1.ref)->target);
  // @@RV@@ exists once the program is translated.
  Value* rv = value_at(rv_symbol->target);
  // A record is shorter than the heap: the count is below 2^24.
  const auto count = static_cast<uint32_t>(lent.length);
  const auto x = static_cast<float>(count);
  using namespace value_marks;

  if constexpr (kTail == Tail::kTested) {
    Instruction* c = update;
    const Value* bound = value_at(c->op2.ref);
    const bool due = kHeld ? hold_due_numbers_first_of_8(value_at(first->op2.ref), rv, rv)
                           : holds_due_number(rv);
    if (!due) [[unlikely]]
      return general_step<kHeld, kTail>(first);
    // @@RV@@'s text has the count's length; the held 1's has 8 bytes, and
    // the count's 8 or more.
    const size_t count_length = due_text_length(rv);
    if (!(t->text && bound->text && count_has_length(count, count_length) &&
          (kHeld ? fits_8_and_in_place(t->text, count_length)
                 : fits_in_place(t->text, count_length)) &&
          (heap_text_marks(bound->text) & (kNumericKnown | kNumeric)) ==
              (kNumericKnown | kNumeric))) [[unlikely]]
      return general_step<kHeld, kTail>(first);
    rv->number = x;
    store_due_at(heap_base, t, t->text, due_marks_of(rv), x);
    current_instruction = c;
    condition_flag = holds(c->opcode, x, bound->number);
    return exec_truth_value_test(c);
  } else {
    Instruction* arithmetic = next_instruction(update);
    Instruction* copy = next_instruction(arithmetic);
    Value* u = value_at(reinterpret_cast<const Symbol*>(heap_base + update->op1.ref)->target);
    Value* v = value_at(update->op2.ref);
    const Value* y = value_at(sum->op2.ref);  // read for kSum alone
    const bool due = kHeld ? hold_due_numbers_first_of_8(value_at(first->op2.ref), rv, v)
                           : holds_due_number(rv) && holds_due_number(v);
    if (!due) [[unlikely]]
      return general_step<kHeld, kTail>(first);
    // As for kTested.
    const size_t count_length = due_text_length(rv);
    if (!(t->text && u->text && (kTail != Tail::kSum || y->text) &&
          count_has_length(count, count_length) &&
          (kHeld ? fits_8_and_in_place(t->text, count_length)
                 : fits_in_place(t->text, count_length)) &&
          (kTail != Tail::kSum || value_looks_numeric(y)))) [[unlikely]]
      return general_step<kHeld, kTail>(first);
    // What t holds after the step: the count with @@RV@@'s marks, or the
    // sum with the marks set_number gives it.
    float added = x;
    DueMarks t_due = due_marks_of(rv);
    if constexpr (kTail == Tail::kSum) {
      added = sum->opcode == ADD ? x + y->number : x - y->number;
      if (!keeps_due_length(x, count_length, added)) {
        const size_t whole = whole_fixed6_length(added);
        if (!whole || !fits_in_place(t->text, whole)) return general_step<kHeld, kTail>(first);
        t_due.bits = static_cast<uint16_t>(kNumericKnown | kNumeric | kNumberTextDue |
                                           (whole - 8) << kDueLengthShift);
      }
    }
    const DueMarks due_v = due_marks_of(v);
    const size_t length = due_text_length(due_v);
    const float updated = arithmetic->opcode == ADD ? v->number + added : v->number - added;
    if (!(fits_in_place(u->text, length) && fits_in_place(v->text, length) &&
          keeps_due_length(v->number, length, updated))) [[unlikely]]
      return general_step<kHeld, kTail>(first);
    uint8_t* const base = heap_base;
    const Ref t_text = t->text;
    const Ref u_text = u->text;
    const Ref v_text = v->text;
    Instruction* after = reinterpret_cast<Instruction*>(base + copy->next);
    // The held test of 1 against 0 never holds.
    if constexpr (kHeld) condition_flag = 0;
    rv->number = x;
    store_due_at(base, t, t_text, t_due, added);
    store_due_at(base, u, u_text, due_v, updated);
    store_due_at(base, v, v_text, updated);
    current_instruction = copy;
    return after;
  }
}
}  // namespace

namespace {

// The steps that take their step as an argument, one entry each.
Instruction* value_length(Instruction* marker) {
  return value_length_step(marker, kStepValueLength);
}
Instruction* value_length_update(Instruction* marker) {
  return value_length_step(marker, kStepValueLengthUpdate);
}
Instruction* value_length_tested(Instruction* marker) {
  return value_length_step(marker, kStepValueLengthTested);
}

// The entry of each of length's steps, by its step; no other step is
// planned at a length's marker.
using LengthStep = Instruction* (*)(Instruction*);
struct LengthSteps {
  LengthStep by_step[kLastStep + 1];
};
constexpr LengthSteps make_length_steps() {
  LengthSteps table{};
  table.by_step[kStepLentLength] = field_length_alone;
  table.by_step[kStepLentLengthUpdate] = length_in_place<false, Tail::kUpdate>;
  table.by_step[kStepLentLengthTested] = length_in_place<false, Tail::kTested>;
  table.by_step[kStepValueLength] = value_length;
  table.by_step[kStepValueLengthUpdate] = value_length_update;
  table.by_step[kStepValueLengthTested] = value_length_tested;
  table.by_step[kStepHeldLentLengthUpdate] = length_in_place<true, Tail::kUpdate>;
  table.by_step[kStepHeldLentLengthTested] = length_in_place<true, Tail::kTested>;
  table.by_step[kStepLentLengthSumUpdate] = length_in_place<false, Tail::kSum>;
  table.by_step[kStepHeldLentLengthSumUpdate] = length_in_place<true, Tail::kSum>;
  return table;
}
constexpr LengthSteps kLengthSteps = make_length_steps();

}  // namespace

// Each family in a function of its own, reached by a jump through the
// table: this entry saves no registers.
[[gnu::noinline]] Instruction* exec_lent_length(Instruction* marker) {
  const uint8_t step = planned_steps[reinterpret_cast<const uint8_t*>(marker) - heap_base];
  return kLengthSteps.by_step[step](marker);
}

}  // namespace quib
