// The fused steps of `v = index(f, x)`, `v = substr(f, m, n)` and
// `v = split(f, a, sep)` on a lent field (exec/lent_call_result.h).
// Nothing between the PUSH marker and the CALL can reach a field, so while
// the field's text waits in the record buffer the call reads it there; the
// marker is pushed and taken off by the call, so the stack is left as it
// was. Whatever the fast stores do not cover runs the way the call's own
// fused step and the result copy run it.
#include "exec/lent_call_result.h"

#include "builtins/arguments.h"
#include "builtins/builtins.h"
#include "builtins/count_result.h"
#include "builtins/string_results.h"
#include "exec/binding.h"
#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/operations.h"
#include "plan/steps.h"
#include "records/fields.h"
#include "runtime/fast_paths.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/text_bytes.h"
#include "runtime/value.h"

namespace quib {

namespace {

Value* value_at(Ref r) { return reinterpret_cast<Value*>(heap_base + r); }

// The call's instructions one by one from the PUSH marker, `later` PUSHes
// after the field's (a field not lent, a stack without room for the
// pushes, or substr with a start or count that is not numeric), then the
// result copy's step. Returns the instruction after the COPY.
[[gnu::noinline, gnu::cold]] Instruction* run_by_steps(Instruction* marker, int later) {
  push_entry(marker->op1.raw);
  Instruction* element = next_instruction(marker);
  current_instruction = element;
  Instruction* assign = run_first_argument_by_steps(element, later);
  current_instruction = assign;
  return next_instruction(exec_result_copy(assign));
}

// The VALUEs of the ASSIGN's temporary and of the COPY's target.
struct CopyTargets {
  Value* through;
  Value* target;
};
inline CopyTargets copy_targets(const Instruction* assign, const Instruction* copy) {
  return {value_at(deref<Symbol>(assign->op1.ref)->target), value_at(copy->op1.ref)};
}

// After a body has stored its count into @@RV@@ from the lent field at
// `cell`: the field's text given back, POP's slot bound, and the count's
// due number passed on to t and v in place, or the result copy's step
// stores it. Returns the instruction after the COPY.
[[gnu::always_inline]] inline Instruction* pass_count_on(Instruction* pop, Value* cell,
                                                         Instruction* assign, Instruction* copy) {
  return_field_text();
  binding_slots[pop->op1.raw] = ref_of(cell);
  const CopyTargets to = copy_targets(assign, copy);
  current_instruction = copy;
  if (copy_due_number_twice_in_place(to.through, to.target, rv_value()))
    return next_instruction(copy);
  current_instruction = assign;
  return next_instruction(exec_result_copy(assign));
}

// memmove of `n` bytes, for the short texts that most parts are.
[[gnu::always_inline]] inline void move_part(char* dest, const char* src, size_t n) {
  if (n <= 16) {
    move_short_bytes(dest, src, n);
  } else {
    move_bytes(dest, src, n);
  }
}

// substr's result `part` stored into @@RV@@ (`rv`) and scanned, then copied
// into t and v, as store_text, scan_number and the result copy's
// copy_text_twice_in_place leave them, where the three VALUEs have blocks
// of their own that each hold the part in place. False, with nothing
// changed, in any other case.
[[gnu::always_inline]] inline bool store_part_thrice(Value* rv, CopyTargets to, TextSpan part) {
  using namespace value_marks;
  const Ref result = rv->text, first = to.through->text, second = to.target->text;
  if (!result || !first || !second || result == first || result == second || first == second)
    return false;
  const size_t length = part.length;
  if (!fits_in_place(result, length) || !fits_in_place(first, length) ||
      !fits_in_place(second, length))
    return false;
  // Every place is found before any byte is written.
  char* const text = text_at(result);
  char* const first_text = text_at(first);
  char* const second_text = text_at(second);
  uint16_t& first_marks = heap_text_marks(first);
  uint16_t& second_marks = heap_text_marks(second);
  // The store: the bytes (from the record, so no block of the three) and
  // the terminator, the marks forgotten; then the scan, which marks the
  // kind and may set the number.
  constexpr uint16_t kForgotten = static_cast<uint16_t>(~(kKind | kNumberTextDue | kDueLengthBits));
  move_part(text, part.text, length);
  text[length] = '\0';
  // scan_number's first test, on the byte just written: a part that cannot
  // start a number is marked so, its number kept, in the one change of the
  // marks that forgets the old ones.
  uint16_t kind = kNumericKnown;
  uint16_t& result_marks = heap_text_marks(result);
  if (may_start_number(text[0])) {
    forget_text_kind(result);
    scan_number_fully(rv);
    kind = heap_text_marks(result) & kKind;
  } else {
    result_marks = static_cast<uint16_t>((result_marks & kForgotten) | kNumericKnown);
  }
  // Each copy takes the number and the kind; its other marks are
  // forgotten. A record holds no NUL, so the part measures `length`.
  const float number = rv->number;
  to.through->number = number;
  first_marks = static_cast<uint16_t>((first_marks & kForgotten) | kind);
  move_part(first_text, text, length + 1);
  to.target->number = number;
  second_marks = static_cast<uint16_t>((second_marks & kForgotten) | kind);
  move_part(second_text, text, length + 1);
  return true;
}

// later: 1 for substr(f, m), 2 for substr(f, m, n).
template <int later>
[[gnu::noinline]] Instruction* substr_copy(Instruction* marker) {
  Instruction* element = next_instruction(marker);
  Instruction* pop = next_instruction(element);
  Instruction* start = next_instruction(next_instruction(pop));
  Instruction* last = later == 2 ? next_instruction(start) : start;
  Instruction* assign = next_instruction(next_instruction(last));
  Instruction* copy = next_instruction(assign);
  // The pushes are what could fail (a full stack): the steps run then.
  if (!kFastPaths || eval_depth + 2 + later > kEvalStackSize) return run_by_steps(marker, later);
  Value* cell = nullptr;
  size_t length = 0;
  const char* text = lend_first_argument_text(element, &cell, &length);
  if (!text) return run_by_steps(marker, later);
  const Value* m = value_at(start->op1.ref);
  const Value* n = later == 2 ? value_at(last->op1.ref) : nullptr;
  // A start or count that is not numeric gives the argument itself, its
  // number too: that needs the field stored.
  if (!argument_looks_numeric(m) || (n && !argument_looks_numeric(n))) {
    return_field_text();
    return run_by_steps(marker, later);
  }
  const TextSpan part = substr_span(text, length, m, n);
  Value* rv = rv_value();
  const CopyTargets to = copy_targets(assign, copy);
  binding_slots[pop->op1.raw] = ref_of(cell);
  if (store_part_thrice(rv, to, part)) {
    return_field_text();
    current_instruction = copy;
    return next_instruction(copy);
  }
  current_instruction = next_instruction(last);
  store_text(rv, part.text, part.length);
  scan_number(rv);
  return_field_text();
  current_instruction = assign;
  return next_instruction(exec_result_copy(assign));
}

[[gnu::noinline]] Instruction* index_copy(Instruction* marker) {
  Instruction* element = next_instruction(marker);
  if (!kFastPaths || eval_depth + 3 > kEvalStackSize) return run_by_steps(marker, 1);
  Value* cell = nullptr;
  size_t length = 0;
  const char* text = lend_first_argument_text(element, &cell, &length);
  if (!text) return run_by_steps(marker, 1);
  // The other instructions are found after the loan, so that fewer places
  // are held across it.
  Instruction* pop = next_instruction(element);
  Instruction* push = next_instruction(next_instruction(pop));
  // A record is shorter than the heap: the count is below 2^24. The
  // needle's PUSH names a VALUE.
  const uint32_t count = index_position_padded(text, length, text_of(value_at(push->op1.ref)));
  Instruction* assign = next_instruction(next_instruction(push));
  Instruction* copy = next_instruction(assign);
  Value* rv = rv_value();
  const CopyTargets to = copy_targets(assign, copy);
  if (store_count_thrice(rv, to.through, to.target, count)) {
    return_field_text();
    binding_slots[pop->op1.raw] = ref_of(cell);
    current_instruction = copy;
    return next_instruction(copy);
  }
  current_instruction = next_instruction(push);
  set_count(rv, count);
  return pass_count_on(pop, cell, assign, copy);
}

// later: 1 for split(f, a), 2 for split(f, a, sep). split's lent body
// fills the array and stores the count into @@RV@@ as the CALL does; the
// count then goes on to t and v as index's does.
template <int later>
[[gnu::noinline]] Instruction* split_copy(Instruction* marker) {
  Instruction* element = next_instruction(marker);
  Instruction* pop = next_instruction(element);
  Instruction* in = next_instruction(pop);  // the PUSH of the field
  const Value* values[later];
  for (int i = 0; i < later; ++i) {
    in = next_instruction(in);
    values[i] = value_at(in->op1.ref);
  }
  Instruction* call = next_instruction(in);
  Instruction* assign = next_instruction(call);
  Instruction* copy = next_instruction(assign);
  if (!kFastPaths || eval_depth + 2 + later > kEvalStackSize) return run_by_steps(marker, later);
  Value* cell = nullptr;
  size_t length = 0;
  const char* text = lend_first_argument_text(element, &cell, &length);
  if (!text) return run_by_steps(marker, later);
  // The heap may fill while the elements are made: that is the CALL's.
  current_instruction = call;
  lent_split(text, length, values, later);
  return pass_count_on(pop, cell, assign, copy);
}

}  // namespace

// Each step is a function of its own, the entry a switch of tail calls:
// one step's code does not shape another's.
[[gnu::noinline]] Instruction* exec_lent_call_result(Instruction* marker) {
  switch (planned_steps[ref_of(marker)]) {
    case kStepLentIndexCopy:
      return index_copy(marker);
    case kStepLentSubstrOfTwoCopy:
      return substr_copy<1>(marker);
    case kStepLentSubstrOfThreeCopy:
      return substr_copy<2>(marker);
    case kStepLentSplitOfTwoCopy:
      return split_copy<1>(marker);
    default:
      return split_copy<2>(marker);
  }
}

}  // namespace quib
