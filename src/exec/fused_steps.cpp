// The fused steps: each runs the instructions of one shape the code
// generator lays down (plan/shapes.h) as one step of the dispatch loop,
// with the same effects as running them one by one.

#include "exec/binding.h"
#include "exec/due_number_steps.h"
#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/jumps.h"
#include "exec/opcodes.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "exec/truth_arms.h"
#include "plan/tables.h"
#include "records/fields.h"
#include "regex/regex.h"
#include "runtime/fast_paths.h"
#include "runtime/number_text.h"
#include "runtime/runtime.h"
#include "runtime/value.h"

namespace quib {

// `v op= x` as one step. The translator lays it down as three instructions
//   ASSIGN t, v    op t, x    COPY v, t
// and in a loop that sums or counts, v holds a number whose text is due
// and the result's text keeps its length. Then every store the three
// handlers make lands where it already is: no block changes size, t ends
// with the result and v's marks, v with the result and its own marks. The
// step makes just those stores; in any other case it runs the handlers.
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
// Hot: behind its chain of early returns the test of x is guessed so rare
// that, with the truth test in the same file, value_looks_numeric would be
// called rather than inlined.
// Without aliases the operands are those emitted, and the plan found them
// in that shape (plan/shapes.h, fixed_update_shape): only the values are
// tested here.
template <bool bound>
[[gnu::hot, gnu::always_inline]] inline bool update_in_place(const Instruction* assign,
                                                             const Instruction* arithmetic,
                                                             const Instruction* copy) {
  Ref t_ref, v_ref, x_ref;
  if constexpr (bound) {
    const Ref symbol = operand_ref<bound>(assign->op1);
    if (!symbol) return false;
    const Symbol* temporary = reinterpret_cast<const Symbol*>(heap_base + symbol);
    if (temporary->kind != kKindVariable) return false;
    t_ref = temporary->target;
    v_ref = operand_ref<bound>(assign->op2);
    x_ref = operand_ref<bound>(arithmetic->op2);
    // The one shape whose stores are worked out below: three distinct
    // VALUEs, t between v and itself.
    if (!t_ref || !v_ref || !x_ref || t_ref == v_ref || t_ref == x_ref) return false;
    if (operand_ref<bound>(arithmetic->op1) != t_ref || operand_ref<bound>(copy->op1) != v_ref ||
        operand_ref<bound>(copy->op2) != t_ref)
      return false;
  } else {
    t_ref = reinterpret_cast<const Symbol*>(heap_base + assign->op1.ref)->target;
    v_ref = assign->op2.ref;
    x_ref = arithmetic->op2.ref;
  }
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
  return store_update_in_place(t, v, due, length, result);
}

}  // namespace

namespace {
// The three handlers, kept out of line so that the steps' own paths stay
// small where the dispatch loop takes them in.
[[gnu::noinline, gnu::cold]] void update_by_handlers(Instruction* assign) {
  Instruction* arithmetic = next_instruction(assign);
  Instruction* copy = next_instruction(arithmetic);
  exec_assign(assign);
  current_instruction = arithmetic;
  exec_arithmetic(arithmetic);
  current_instruction = copy;
  exec_copy(copy);
}

[[gnu::noinline, gnu::cold]] void bound_update_by_handlers(Instruction* assign) {
  Instruction* arithmetic = next_instruction(assign);
  Instruction* copy = next_instruction(arithmetic);
  run_bound<exec_assign>(assign);
  current_instruction = arithmetic;
  run_bound<exec_arithmetic>(arithmetic);
  current_instruction = copy;
  run_bound<exec_copy>(copy);
}
}  // namespace

namespace {
// The usual sum or count, as update_in_place<false> makes it, with no call
// on its way: ADD or SUB of an x whose kind is known to be numeric. False,
// with nothing changed, for anything else, which the general way then
// takes (an x not yet tested is tested there).
[[gnu::always_inline]] inline bool add_in_place(const Instruction* assign,
                                                const Instruction* arithmetic) {
  const uint16_t opcode = arithmetic->opcode;
  if (opcode != ADD && opcode != SUB) return false;
  Value* t = value_at(reinterpret_cast<const Symbol*>(heap_base + assign->op1.ref)->target);
  Value* v = value_at(assign->op2.ref);
  const Value* x = value_at(arithmetic->op2.ref);
  if (!holds_due_number(v) || !t->text || !x->text) return false;
  constexpr uint16_t kKnownNumeric = value_marks::kNumericKnown | value_marks::kNumeric;
  if ((heap_text_marks(x->text) & kKnownNumeric) != kKnownNumeric) return false;
  const DueMarks due = due_marks_of(v);
  const size_t length = due_text_length(due);
  if (!fits_in_place(t->text, length) || !fits_in_place(v->text, length)) return false;
  const float result = opcode == ADD ? v->number + x->number : v->number - x->number;
  if (!keeps_due_length(v->number, length, result)) return false;
  store_due_number_in_place(t, due, result);
  store_due_number_in_place(v, result);
  return true;
}

[[gnu::noinline]] void update_generally(Instruction* assign) {
  Instruction* arithmetic = next_instruction(assign);
  Instruction* copy = next_instruction(arithmetic);
  if (!update_in_place<false>(assign, arithmetic, copy)) [[unlikely]]
    update_by_handlers(assign);
  current_instruction = copy;
}
}  // namespace

void exec_update(Instruction* assign) {
  Instruction* arithmetic = next_instruction(assign);
  if (kFastPaths && add_in_place(assign, arithmetic)) [[likely]] {
    current_instruction = next_instruction(arithmetic);
    return;
  }
  update_generally(assign);
}

void exec_bound_update(Instruction* assign) {
  Instruction* arithmetic = next_instruction(assign);
  Instruction* copy = next_instruction(arithmetic);
  if (!update_in_place<true>(assign, arithmetic, copy)) [[unlikely]]
    bound_update_by_handlers(assign);
  current_instruction = copy;
}

namespace {
// Whether x truncates to a 32-bit integer (false for NaN), and for such an
// x the low 16 bits of its truncation, read as signed: the 16-bit integer
// the arithmetic group works on.
[[gnu::always_inline]] inline bool fits_int32(float x) {
  return x > -2147483648.0f && x < 2147483648.0f;
}
[[gnu::always_inline]] inline int16_t low_int16(float x) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(x)));
}
}  // namespace

// `v op x` as translated: ASSIGN t, v, then the arithmetic on t and x. In
// `NR % 2` or `length($0) + NF`, v holds a number whose text is due and x
// a numeric text: then ASSIGN copies v's number and marks into t's block,
// and the arithmetic sets t's number, which keeps the length of v's text
// or takes a length t's block holds. The step makes just the last of those
// stores; in any other case it runs the handlers.
namespace {
[[gnu::always_inline]] inline bool assign_arithmetic_in_place(const Instruction* assign,
                                                              const Instruction* arithmetic) {
  // The plan found a temporary t and three distinct VALUEs, t the
  // arithmetic's first operand (fixed_assign_arithmetic_shape).
  const Ref t_ref = reinterpret_cast<const Symbol*>(heap_base + assign->op1.ref)->target;
  const Ref v_ref = assign->op2.ref;
  const Ref x_ref = arithmetic->op2.ref;
  Value* t = value_at(t_ref);
  const Value* v = value_at(v_ref);
  const Value* x = value_at(x_ref);
  if (!holds_due_number(v) || !t->text) return false;
  const DueMarks due = due_marks_of(v);
  const size_t length = due_text_length(due);
  // copy_due_number keeps t's block where the due text fits it.
  if (!fits_in_place(t->text, length)) return false;
  // The arithmetic's own test of x, as it would be made there.
  if (!x->text || !value_looks_numeric(x)) return false;
  const uint16_t opcode = arithmetic->opcode;
  float result;
  // The length of the result's "%f" text: 0 while unknown.
  size_t whole = 0;
  if (opcode == MOD && fits_int32(v->number) && fits_int32(x->number)) {
    // `NR % 2`: the 16-bit remainder of two numbers that truncate within
    // 32 bits, as arithmetic_result takes it. The remainder is an int
    // below 2^15 in magnitude, so its text is its digits, a sign when it
    // is negative (never for 0, whose float is +0), and ".000000".
    const int16_t i = low_int16(v->number), j = low_int16(x->number);
    if (j == 0) return false;
    const int r = i % j;
    const uint32_t magnitude = static_cast<uint32_t>(r < 0 ? -r : r);
    result = static_cast<float>(r);
    whole = (r < 0 ? 8 : 7) + decimal_digits(magnitude);
  } else {
    if (opcode == ADD) {
      result = v->number + x->number;
    } else if (opcode == SUB) {
      result = v->number - x->number;
    } else {
      if (divides_by_zero(opcode, x->number)) return false;
      result = arithmetic_result(opcode, v->number, x->number);
    }
    // set_number on t, which holds v's due text: the same marks for a
    // text of the same length, else those of the result's length.
    if (keeps_fixed6_length(v->number, length, result)) {
      store_due_number_in_place(t, due, result);
      return true;
    }
    whole = whole_fixed6_length(result);
  }
  if (whole && fits_in_place(t->text, whole)) {
    store_due_number_in_place(t, whole, result);
  } else {
    store_due_number_in_place(t, due, v->number);
    current_instruction = const_cast<Instruction*>(arithmetic);
    set_number(t, result);
  }
  return true;
}
}  // namespace

// Out of line, so that the dispatch loop, which takes in the fused steps
// of the commonest shapes, keeps room for them.
[[gnu::noinline]] void exec_assign_arithmetic(Instruction* assign) {
  Instruction* arithmetic = next_instruction(assign);
  if (!assign_arithmetic_in_place(assign, arithmetic)) {
    exec_assign(assign);
    current_instruction = arithmetic;
    exec_arithmetic(arithmetic);
  }
  current_instruction = arithmetic;
}

// ASSIGN into a temporary, naming no alias: a result passed on as its due
// number where the temporary's block holds it, without the handler's call.
void exec_assign_temporary(Instruction* assign) {
  if (!assign_due_in_place(assign)) exec_assign(assign);
}

// The truth test in front of every item's action, and at the end of every
// truth value:
//   ASSIGN t, C    EQ V(t), Z    GOTO L
// (or ASSIGN t, C and a GOTO to that EQ: the other arm of a truth value),
// where C and Z are, nearly always, numbers whose texts are due (the
// constants 1 and 0). Then ASSIGN's only effect is the number and the due
// marks copied into t's block, and EQ compares two numbers: the step makes
// just those stores and that comparison (exec/due_number_steps.h). Anything
// else runs the handlers.
namespace {
// EQ V(t), Z and its GOTO, t just assigned.
[[gnu::always_inline]] inline Instruction* test_and_jump(Instruction* eq) {
  compare_due_numbers(eq);
  Instruction* jump = next_instruction(eq);
  // As after any conditional instruction: the GOTO runs only when the
  // relation held, and a list ending right after a false test ends there.
  if (condition_flag == 0) return jump->next ? next_instruction(jump) : jump;
  current_instruction = jump;
  return jump_target(jump);
}
}  // namespace

Instruction* exec_truth_test(Instruction* assign) {
  if (!assign_due_in_place(assign)) exec_assign(assign);
  return test_and_jump(next_instruction(assign));
}

Instruction* exec_truth_jump(Instruction* assign) {
  if (!assign_due_in_place(assign)) exec_assign(assign);
  Instruction* jump = next_instruction(assign);
  current_instruction = jump;
  // The plan found the test at the GOTO's label; the jump is counted.
  return test_and_jump(jump_target(jump));
}

// ASSIGN t, 1    EQ V(t), 0    GOTO L, as every item without a pattern
// tests on every record. Nothing stores into the constants 1 and 0, so
// their numbers stay 1 and 0 and their marks say numeric. Once ASSIGN has
// given t the due number 1 in place, EQ finds two numbers it knows to be
// numeric: it compares 1 with 0, stores nothing, and clears the flag, and
// the GOTO is skipped (uncounted, as any jump that does not run). The
// settled GOTO is never the list's last instruction. When the ASSIGN takes
// the handler's path, the test runs as in the plain truth test.
namespace {
// Kept out of line, so that the held test's own path stays small where the
// dispatch loop takes it in.
[[gnu::noinline, gnu::cold]] Instruction* truth_test_by_handlers(Instruction* assign) {
  exec_assign(assign);
  return test_and_jump(next_instruction(assign));
}
}  // namespace

Instruction* exec_truth_held(Instruction* assign) {
  // Once t holds the due number 1 and nothing else names it, the ASSIGN
  // would store the same bytes again.
  if (held_truth_state != kHeldTruthSettled) {
    if (!assign_due_in_place(assign)) [[unlikely]]
      return truth_test_by_handlers(assign);
    if (held_truth_state == kHeldTruthAlone) held_truth_state = kHeldTruthSettled;
  }
  condition_flag = 0;
  return next_instruction(next_instruction(next_instruction(assign)));
}

// A conditional instruction C that has just set the flag, then the truth
// value it leaves and that value's test:
//   GOTO S    ASSIGN t, K0    GOTO E    S: ASSIGN t, K1    E: EQ V(t), Z    GOTO L
// When the relation held, the first GOTO runs and the second ASSIGN; when
// not, the first ASSIGN and the GOTO after it. Each GOTO that runs is taken
// through jump_target, so that jumps are counted as when they run one by
// one; the ASSIGN and the test are those of the truth test.
namespace {
// The six instructions one by one, each GOTO that runs taken through
// jump_target, so that the fuzz driver's jumps are counted as when they run
// alone.
[[gnu::noinline, gnu::cold]] Instruction* truth_value_test_by_handlers(Instruction* c) {
  const bool held = condition_flag != 0;
  Instruction* set_jump = next_instruction(c);
  Instruction* assign;
  if (held) {
    current_instruction = set_jump;
    assign = jump_target(set_jump);
  } else {
    assign = next_instruction(set_jump);
  }
  current_instruction = assign;
  exec_assign(assign);
  Instruction* test;
  if (held) {
    test = next_instruction(assign);
  } else {
    Instruction* end_jump = next_instruction(assign);
    current_instruction = end_jump;
    test = jump_target(end_jump);
  }
  current_instruction = test;
  return test_and_jump(test);
}
}  // namespace

// The plan found both GOTOs' targets where they lie, one ASSIGN of the
// constant 1 and one of 0, and a test against 0. Nothing stores into those
// constants, so once the ASSIGN has given t the due number of one of them
// in place, the test finds t equal to 0 exactly when it was given 0: the
// GOTO after the test runs then, and is skipped otherwise. A GOTO whose
// target the plan knows needs no lookup unless jumps are counted. The
// SYMBOL, the constants and the test's GOTO come from truth_arms, filled
// for every such C before BEGIN.
// Out of line: the dispatch loop takes in the steps of the commonest
// shapes, and this one would crowd them out.
[[gnu::noinline]] Instruction* exec_truth_value_test(Instruction* c) {
  using namespace value_marks;
  // The heap's base and the arms are read before the stores into t's
  // block, which could alias them.
  uint8_t* const base = heap_base;
  const TruthArms arms = truth_arms[reinterpret_cast<uint8_t*>(c) - base];
  const Ref constant_ref = condition_flag ? arms.constant[1] : arms.constant[0];
  if (!arms.jump || jump_limit) [[unlikely]]
    return truth_value_test_by_handlers(c);
  const Value* constant = reinterpret_cast<const Value*>(base + constant_ref);
  const Symbol* s = reinterpret_cast<const Symbol*>(base + arms.symbol);
  Value* t = reinterpret_cast<Value*>(base + s->target);
  // The due "%f" texts of 0 and 1 are 8 bytes long: copy_due_number keeps
  // t's block when it holds 8 bytes in place. Any other case (a constant
  // whose text was written out, say) goes through the handlers.
  constexpr uint16_t kDueEight = kNumberTextDue | kNumericKnown | kNumeric;
  constexpr size_t kEight = 8;
  const Ref from = constant->text;
  if (!from || (heap_text_marks(from) & kAll) != kDueEight || !t->text ||
      !fits_in_place(t->text, kEight)) [[unlikely]]
    return truth_value_test_by_handlers(c);
  Instruction* jump = reinterpret_cast<Instruction*>(base + arms.jump);
  const bool zero = constant == zero_value;
  store_due_number_in_place(t, DueMarks{kDueEight}, constant->number);
  return after_truth_test(base, zero, jump);
}

// ELEMENT, POP into slot k, MATCHOP alias k, R: a field matched where its
// text lies when the field analysis lent it.
Instruction* exec_element_match(Instruction* element) {
  Instruction* pop = next_instruction(element);
  Instruction* match = next_instruction(pop);
  const int slot = static_cast<int>(pop->op1.raw);
  Value* cell = nullptr;
  // The element's push is what could fail (a full stack): it is left to
  // the instructions themselves then. Otherwise a missing pattern is the
  // first failure, as it would be at the MATCHOP.
  const char* lent = nullptr;
  size_t length = 0;
  const Value* pattern = nullptr;
  if (eval_depth < kEvalStackSize) {
    pattern = value_operand(match->op2);
    lent = lend_field_text(element, &cell, &length);
  }
  if (lent) {
    binding_slots[slot] = ref_of(cell);
    current_instruction = match;
    condition_flag = search_regex_sized(lent, length, text_of(pattern)) != 0;
    return_field_text();
  } else {
    exec_element(element);
    binding_slots[slot] = static_cast<Ref>(pop_entry());
    current_instruction = match;
    condition_flag = 0;
    exec_match_subject(deref<Value>(binding_slots[slot]), match);
  }
  return match;
}

// ELEMENT, POP into slot k, PUSH alias k, CALL: a field lent to a built-in
// that reads its text alone.
Instruction* exec_element_call(Instruction* element) {
  Instruction* pop = next_instruction(element);
  Instruction* push = next_instruction(pop);
  Instruction* call = next_instruction(push);
  const int slot = static_cast<int>(pop->op1.raw);
  // The element's push is what could fail (a full stack): no loan then.
  Value* cell = nullptr;
  size_t length = 0;
  const char* lent =
      eval_depth < kEvalStackSize ? lend_field_text_to_call(element, &cell, &length) : nullptr;
  if (lent) {
    // The pop and the push leave the stack as the element's push did.
    push_entry(ref_of(cell));
    binding_slots[slot] = ref_of(cell);
  } else {
    exec_element(element);
    binding_slots[slot] = static_cast<Ref>(eval_stack[eval_depth - 1]);
  }
  current_instruction = call;
  exec_call(call);
  if (lent) return_field_text();
  return next_instruction(call);
}

}  // namespace quib
