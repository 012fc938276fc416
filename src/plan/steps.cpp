#include "plan/steps.h"

#include <cstring>

#include "builtins/builtin_table.h"
#include "builtins/builtins.h"
#include "exec/append_step.h"
#include "exec/binding.h"
#include "exec/eval_stack.h"
#include "exec/labels.h"
#include "exec/opcodes.h"
#include "exec/print_step.h"
#include "exec/range_step.h"
#include "exec/tested_truth_step.h"
#include "plan/list_ends.h"
#include "plan/shapes.h"
#include "records/fields.h"
#include "runtime/fast_paths.h"
#include "runtime/limits.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"

namespace quib {
namespace {

const Instruction* next_of(const Instruction* in) { return deref<Instruction>(in->next); }

// The closing HALT of a list is the one instruction that emission may still
// rewrite, so it and anything that leans on it stays plain.
bool settled(const Instruction* in) { return in && in->next != 0; }

// The step of an instruction that runs by itself. A GOTO binds nothing, so
// its operands (a label's name and number) need no alias test.
Step single_step(const Instruction* in) {
  if (!settled(in)) return kStepPlain;
  if (in->opcode == GOTO) return kStepGoto;
  if (!names_no_alias(in)) return kStepPlain;
  switch (in->opcode) {
    case NOP:
      return kStepNop;
    case ASSIGN:
      return assigns_temporary(in) ? kStepAssignTemporary : kStepAssign;
    case COPY:
      return kStepCopy;
    case PUSH:
      return kStepPush;
    case POP:
      return kStepPop;
    case CALL:
      return kStepCall;
    case ELEMENT:
      return kStepElement;
    case CONCAT:
      return kStepConcat;
    case EQ:
      return kStepEqual;
    case NE:
      return kStepNotEqual;
    case GE:
    case LE:
    case LT:
    case GT:
      return kStepOrdered;
    case MATCHOP:
      return kStepMatch;
    case FIRSTKEY:
      return kStepFirstKey;
    case NEXTKEY:
      return kStepNextKey;
    case MEMBER:
      return kStepMember;
    default:
      return is_arithmetic(in->opcode) ? kStepArithmetic : kStepPlain;
  }
}

// A field lent as a call's first argument, the arguments after it taken
// as they were pushed: only a field the analysis lets the built-in read
// where it lies (the first of exactly those arguments, no jump into them).
// Any other element is pushed as usual.
Step first_argument_step(const Instruction* in, const ElementPopParts& parts) {
  if (!names_no_alias(parts.call) || !field_notes_of(in).read_in_place) return kStepElementPopPush;
  return parts.later == 1 ? kStepElementFirstOfTwo : kStepElementFirstOfThree;
}

// The fused step of an ELEMENT+POP shape at an ELEMENT whose operands name
// no alias; the CALL runs unbound in its step, so it must name none either.
Step element_step(const Instruction* in) {
  const ElementPopParts parts = element_pop_at(in);
  switch (parts.shape) {
    case Shape::kElementPop:
      return kStepElementPop;
    case Shape::kElementPopPush:
      return kStepElementPopPush;
    case Shape::kElementPopPushCall:
      // Only a field the analysis lets the built-in read where it lies
      // gains from the call's step; any other element is pushed as usual.
      return names_no_alias(parts.call) && field_notes_of(in).read_in_place
                 ? kStepElementPopPushCall
                 : kStepElementPopPush;
    case Shape::kElementPopMatch:
      return kStepElementPopMatch;
    case Shape::kElementFirstArgumentCall:
      return first_argument_step(in, parts);
    default:
      return kStepElement;
  }
}

// A truth test or jump whose ASSIGN and EQ name no alias.
bool unbound_truth(const Instruction* in, const Instruction* (*shape_at)(const Instruction*)) {
  if (!names_no_alias(in) || !assigns_temporary(in)) return false;
  const Instruction* eq = shape_at(in);
  return eq && names_no_alias(eq);
}

// A truth test of the constant 1 against the constant 0, which never
// holds: no instruction names either constant where it stores, so their
// numbers never change.
bool tests_held_truth(const Instruction* assign) {
  const Instruction* eq = truth_test_at(assign);
  return eq && assign->op2.ref == ref_of(one_value) && eq->op2.ref == ref_of(zero_value);
}

// A comparison or MATCHOP whose truth value is tested at once: the tested
// variant of its single step, when the ASSIGNs and the test name no alias.
Step tested_step(const Instruction* c, Step single) {
  const TestedTruthParts parts = tested_truth_value_at(c);
  if (!parts.test || !names_no_alias(parts.assign_otherwise) || !names_no_alias(parts.assign_set) ||
      !names_no_alias(parts.test))
    return single;
  // The step knows the test's outcome from which constant t was given.
  const auto is_constant = [](const Instruction* assign) {
    return assign->op2.ref == ref_of(one_value) || assign->op2.ref == ref_of(zero_value);
  };
  if (!assigns_temporary(parts.assign_otherwise) || !assigns_temporary(parts.assign_set) ||
      !is_constant(parts.assign_otherwise) || !is_constant(parts.assign_set) ||
      parts.test->op2.ref != ref_of(zero_value))
    return single;
  switch (single) {
    case kStepEqual:
      return kStepEqualTested;
    case kStepNotEqual:
      return kStepNotEqualTested;
    case kStepOrdered:
      return kStepOrderedTested;
    case kStepMatch:
      return kStepMatchTested;
    case kStepElementPopMatch:
      return kStepElementPopMatchTested;
    default:
      return single;
  }
}

// Whether `v += t` or `v -= t` (the unbound update's shape, v not @@RV@@)
// starts at `user`, t the VALUE of the temporary that `after` assigns.
bool updates_with(const Instruction* user, const Instruction* after, Ref rv) {
  const Ref t = deref<Symbol>(after->op1.ref)->target;
  const UpdateParts update = update_at(user);
  return update.copy && names_no_alias(user) && names_no_alias(update.arithmetic) &&
         names_no_alias(update.copy) && fixed_update_shape(user, update.arithmetic, update.copy) &&
         (update.arithmetic->opcode == ADD || update.arithmetic->opcode == SUB) &&
         update.arithmetic->op2.ref == t && user->op2.ref != rv;
}

// Whether the ASSIGN of the result at `after` (into a temporary t, naming
// no alias) is followed by an addition or subtraction on t of a VALUE
// naming no alias (the unbound kAssignArithmetic shape), then by `v += t`
// or `v -= t`.
bool sums_into_update(const Instruction* after, Ref rv) {
  const Instruction* arithmetic = assign_arithmetic_at(after);
  if (!arithmetic || !settled(arithmetic) || !names_no_alias(arithmetic) ||
      !fixed_assign_arithmetic_shape(after, arithmetic) ||
      (arithmetic->opcode != ADD && arithmetic->opcode != SUB))
    return false;
  const Instruction* user = next_of(arithmetic);
  return settled(user) && updates_with(user, after, rv);
}

// What reads the result of a call of length right after it, from
// `after`, the instruction after the CALL: `kCall` when the result is not
// passed into a temporary t there, `kCall + 1` when that ASSIGN is followed
// by `v += t` or `v -= t` (the unbound update's shape, v not @@RV@@),
// `kCall + 2` when by a comparison of t whose truth value is tested at
// once (as tested_step plans it), kStepLentLengthSumUpdate for a field's
// call when by `t + y` or `t - y` and then `v += t` or `v -= t`
// (sums_into_update), else `kCall` too. The instructions' own
// plans are asked of the functions plan_step asks, not of plan_step
// itself, which stays free of recursion.
Step length_user_step(const Instruction* after, Step call) {
  const Ref rv = rv_symbol ? rv_symbol->target : 0;
  if (!settled(after) || !rv || !assigns_temporary(after) || !names_no_alias(after) ||
      after->op2.ref != rv)
    return call;
  const Ref t = deref<Symbol>(after->op1.ref)->target;
  const Instruction* user = next_of(after);
  if (updates_with(user, after, rv)) return static_cast<Step>(call + 1);
  if (call == kStepLentLength && sums_into_update(after, rv)) return kStepLentLengthSumUpdate;
  const Step compared = tested_step(user, single_step(user));
  if ((compared == kStepEqualTested || compared == kStepNotEqualTested ||
       compared == kStepOrderedTested) &&
      user->op1.ref == t)
    return static_cast<Step>(call + 2);
  return call;
}

// Whether the CALL `call` runs length, naming no alias.
bool calls_length(const Instruction* call) {
  if (!settled(call) || call->opcode != CALL || !names_no_alias(call)) return false;
  const BuiltinEntry* row = builtin_of(deref<Symbol>(call->op1.ref));
  return row && row->body == builtin_length;
}

// A PUSH of the marker, then the one argument of length and its CALL: a
// field lent to it (as element_step plans it, kStepElementPopPushCall), or
// a VALUE pushed as it is (a variable or a constant, no alias), and then
// what reads the result (length_user_step). kStepPlain when the call is
// not there.
Step length_step(const Instruction* marker) {
  if (marker->op1.raw != kArgumentMarker || !settled(marker)) return kStepPlain;
  const Instruction* argument = next_of(marker);
  if (argument->opcode == ELEMENT) {
    if (single_step(argument) != kStepElement || element_step(argument) != kStepElementPopPushCall)
      return kStepPlain;
    const Instruction* call = element_pop_at(argument).call;
    return calls_length(call) ? length_user_step(next_of(call), kStepLentLength) : kStepPlain;
  }
  if (argument->opcode != PUSH || single_step(argument) != kStepPush ||
      argument->op1.raw == kArgumentMarker || argument->op1.raw == kRedirectMarker)
    return kStepPlain;
  const Instruction* call = next_of(argument);
  return calls_length(call) ? length_user_step(next_of(call), kStepValueLength) : kStepPlain;
}

// A PUSH of the marker, then a field lent as the first argument of index,
// substr or split (as element_step plans it), then the result stored into a
// variable: ASSIGN t, V(@@RV@@) into a temporary and COPY v, V(t)
// (result_copy_at), naming no alias. kStepPlain when that is not there.
Step lent_call_result_step(const Instruction* marker) {
  if (marker->op1.raw != kArgumentMarker || !settled(marker)) return kStepPlain;
  const Instruction* element = next_of(marker);
  if (element->opcode != ELEMENT || single_step(element) != kStepElement) return kStepPlain;
  const Step first = element_step(element);
  if (first != kStepElementFirstOfTwo && first != kStepElementFirstOfThree) return kStepPlain;
  const Instruction* call = element_pop_at(element).call;
  const BuiltinEntry* row = builtin_of(deref<Symbol>(call->op1.ref));
  if (!row ||
      (row->body != builtin_index && row->body != builtin_substr && row->body != builtin_split))
    return kStepPlain;
  const Instruction* assign = next_of(call);
  const Ref rv = rv_symbol ? rv_symbol->target : 0;
  if (!settled(assign) || !rv || !assigns_temporary(assign) || !names_no_alias(assign) ||
      assign->op2.ref != rv)
    return kStepPlain;
  const Instruction* copy = result_copy_at(assign);
  if (!copy || !names_no_alias(copy)) return kStepPlain;
  if (row->body == builtin_index) return kStepLentIndexCopy;
  if (row->body == builtin_split)
    return first == kStepElementFirstOfTwo ? kStepLentSplitOfTwoCopy : kStepLentSplitOfThreeCopy;
  return first == kStepElementFirstOfTwo ? kStepLentSubstrOfTwoCopy : kStepLentSubstrOfThreeCopy;
}

// The step of a held truth test at `assign`: kStepTruthHeld, or its
// variant that runs on into the length step of a field at the PUSH after
// its GOTO (kStepLentLengthUpdate, ...Tested or ...SumUpdate) when the ASSIGN of the
// call's result names the held test's temporary. Nothing in between names
// that temporary, so the ASSIGN overwrites what the held test stored.
Step held_step(const Instruction* assign) {
  const Instruction* jump = next_of(truth_test_at(assign));
  const Instruction* marker = next_of(jump);
  if (!settled(marker) || marker->opcode != PUSH) return kStepTruthHeld;
  const Step length = length_step(marker);
  if (length != kStepLentLengthUpdate && length != kStepLentLengthTested &&
      length != kStepLentLengthSumUpdate)
    return kStepTruthHeld;
  const Instruction* result = next_of(element_pop_at(next_of(marker)).call);
  if (result->op1.ref != assign->op1.ref) return kStepTruthHeld;
  switch (length) {
    case kStepLentLengthUpdate:
      return kStepHeldLentLengthUpdate;
    case kStepLentLengthTested:
      return kStepHeldLentLengthTested;
    default:
      return kStepHeldLentLengthSumUpdate;
  }
}

Step plan_step(const Instruction* in) {
  if (in->opcode == PUSH) {
    if (const Step call = length_step(in)) return call;
  }
  if (unbound_truth(in, truth_test_at))
    return tests_held_truth(in) ? held_step(in) : kStepTruthTest;
  if (unbound_truth(in, truth_jump_at)) return kStepTruthJump;
  const UpdateParts update = update_at(in);
  const bool unbound = update.copy && names_no_alias(in) && names_no_alias(update.arithmetic) &&
                       names_no_alias(update.copy);
  // The unbound step takes the operands' shape from the plan.
  if (unbound && fixed_update_shape(in, update.arithmetic, update.copy))
    return kStepAssignArithmeticCopy;
  if (is_range_read(in)) return kStepRangeRead;
  if (is_range_state_copy(in)) return kStepRangeStateCopyRead;
  if (print_statement_length(in)) return kStepPrintStatement;
  if (is_range_start_test(in)) return kStepRangeStartTest;
  if (is_append(in)) return kStepAppend;
  // Without aliases and in another shape (`r = v op x`), the first two
  // instructions may still be the left operand copied and worked on.
  if (const Instruction* arithmetic = assign_arithmetic_at(in);
      arithmetic && names_no_alias(in) && names_no_alias(arithmetic) &&
      fixed_assign_arithmetic_shape(in, arithmetic))
    return kStepAssignArithmetic;
  // Any other update tests the operands' shape as it runs.
  if (update.copy) return kStepBoundAssignArithmeticCopy;
  if (const Instruction* copy = result_copy_at(in);
      copy && names_no_alias(in) && names_no_alias(copy))
    return kStepResultCopy;
  const Step single = single_step(in);
  if (single == kStepElement) {
    const Step element = element_step(in);
    return element == kStepElementPopMatch ? tested_step(element_pop_at(in).reader, element)
                                           : element;
  }
  return tested_step(in, single);
}

// Whether every held truth test names one temporary, and that temporary
// is named by those tests alone: their ASSIGNs of 1 and their EQs. Every temporary is named only
// by instructions, so then nothing but the tests writes or reads it.
HeldTruthState held_truth_temporary(const Instruction* const* lists, size_t count) {
  Ref symbol = 0, value = 0;
  for (size_t k = 0; k < count && !symbol; ++k) {
    for (const Instruction* in = lists[k]; in; in = next_of(in)) {
      if (planned_steps[ref_of(in)] == kStepTruthHeld) {
        symbol = in->op1.ref;
        value = deref<Symbol>(symbol)->target;
        break;
      }
    }
  }
  if (!symbol) return kHeldTruthShared;
  for (size_t k = 0; k < count; ++k) {
    const Instruction* held_test = nullptr;  // the EQ of the last held ASSIGN
    for (const Instruction* in = lists[k]; in; in = next_of(in)) {
      if (planned_steps[ref_of(in)] == kStepTruthHeld) {
        // The state is one for every held test, so they must all give
        // their 1 to the same temporary.
        if (in->op1.ref != symbol) return kHeldTruthShared;
        held_test = truth_test_at(in);
        continue;
      }
      if (in == held_test) continue;
      // Any operand's bits that match, a label's too, count as a use.
      for (Ref r : {in->op1.ref, in->op2.ref}) {
        if (r == symbol || r == value) return kHeldTruthShared;
      }
    }
  }
  return kHeldTruthAlone;
}

bool copies_into_range_state(const Instruction* in, const Value* truth) {
  return in && in->opcode == COPY && in->op1.ref == ref_of(range_state_value) &&
         in->op2.ref == ref_of(truth);
}

// Whether the range read at `push`, which follows `before` in its list,
// runs where nothing holds a field's VALUE by reference. It does when it
// is the tail the code generator lays down after a range's end pattern
//   COPY state, 1   GOTO L   COPY state, 0   L: PUSH marker ...
// (the state VALUE has no name a program could write, so no other code
// stores into it): the end pattern's value is tested and copied, so every
// expression of the item is finished; the read goes on at the action's
// first statement or past the item, where every field is reached again by
// an ELEMENT of its own before it is read. Only the evaluation stack is
// left to be checked as the read runs.
bool range_read_holds_no_field(const Instruction* push, const Instruction* const before[3]) {
  const Instruction* jump = before[1];
  if (!copies_into_range_state(before[0], zero_value) || !jump || jump->opcode != GOTO ||
      !copies_into_range_state(before[2], one_value))
    return false;
  return defined_label_of(jump) == push;
}

// Tells each planned range read what the plan proved about it.
void plan_range_reads(const Instruction* list) {
  const Instruction* before[3] = {nullptr, nullptr, nullptr};  // nearest first
  for (const Instruction* in = list; in; in = next_of(in)) {
    if (planned_steps[ref_of(in)] == kStepRangeRead)
      note_range_read(in, range_read_holds_no_field(in, before));
    before[2] = before[1];
    before[1] = before[0];
    before[0] = in;
  }
}

// Gives each PUSH of a marker planned as a plain push that starts a lent
// call's result stored into a variable (lent_call_result_step) that step.
// A pass of its own after plan_step, which stays as small as it is where
// it is inlined.
[[gnu::noinline]] void plan_lent_call_results(const Instruction* list) {
  for (const Instruction* in = list; in; in = next_of(in)) {
    if (planned_steps[ref_of(in)] != kStepPush) continue;
    if (const Step call = lent_call_result_step(in)) planned_steps[ref_of(in)] = call;
  }
}

// Gives each kStepAssignArithmetic whose comparison after it is EQ V(t),
// z, t the temporary assigned, with its truth value tested at once (as
// tested_step plans it), the step that runs on into that test. A pass of
// its own, as plan_lent_call_results.
[[gnu::noinline]] void plan_tested_arithmetic(const Instruction* list) {
  for (const Instruction* in = list; in; in = next_of(in)) {
    if (planned_steps[ref_of(in)] != kStepAssignArithmetic) continue;
    const Instruction* eq = next_of(next_of(in));
    if (settled(eq) && eq->opcode == EQ && eq->op1.ref == deref<Symbol>(in->op1.ref)->target &&
        eq->op2.ref && tested_step(eq, single_step(eq)) == kStepEqualTested)
      planned_steps[ref_of(in)] = kStepArithmeticTested;
  }
}

}  // namespace

void plan_steps(const Instruction* const* lists, size_t count) {
  held_truth_state = kHeldTruthShared;
  if (!kFastPaths) return;  // every instruction stays a plain step
  for (size_t k = 0; k < count; ++k) {
    for (const Instruction* in = lists[k]; in; in = next_of(in))
      planned_steps[ref_of(in)] = plan_step(in);
    plan_range_reads(lists[k]);
    plan_lent_call_results(lists[k]);
    plan_tested_arithmetic(lists[k]);
  }
  held_truth_state = held_truth_temporary(lists, count);
  plan_tested_truths(lists, count);
  plan_list_ends(lists, count);
}

void forget_planned_steps() { std::memset(planned_steps, 0, sizeof planned_steps); }

}  // namespace quib
