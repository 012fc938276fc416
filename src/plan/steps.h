// What the dispatch loop does at each instruction, decided once before the
// run. Two facts never change once a program is translated: the opcode
// and operands of every instruction but the closing HALT of a list (which
// emission rewrites when it appends), and the place of the alias VALUEs.
// So whether an instruction's operands may name an alias, and whether it
// starts the three instructions of `v op= x`, which run as one step, can
// be looked up by its Ref instead of being worked out each time it runs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plan/tables.h"
#include "runtime/layout.h"

namespace quib {

enum Step : uint8_t {
  // The opcode decides, and each operand is checked for an alias. Every
  // instruction that was not planned (or may name an alias) runs so.
  kStepPlain = 0,
  // One instruction whose operands name no alias.
  kStepGoto,
  kStepNop,
  kStepAssign,
  kStepCopy,
  kStepPush,
  kStepPop,
  kStepCall,
  kStepElement,
  kStepConcat,
  kStepArithmetic,
  kStepEqual,
  kStepNotEqual,
  kStepOrdered,
  kStepMatch,
  kStepFirstKey,
  kStepNextKey,
  kStepMember,
  // ELEMENT then POP slot k: an element bound to a slot.
  kStepElementPop,
  // The same, then PUSH alias k: an element passed to a built-in.
  kStepElementPopPush,
  // The same, then the CALL of the built-in it is the last argument of.
  kStepElementPopPushCall,
  // The same, then MATCHOP alias k, R (R naming no alias): an element
  // matched against a pattern.
  kStepElementPopMatch,
  // ASSIGN t, C then EQ V(t), Z and GOTO: a truth value tested.
  kStepTruthTest,
  // ASSIGN t, C then a GOTO to EQ V(t), Z and its GOTO.
  kStepTruthJump,
  // A truth test of the constant 1 against the constant 0 (the pattern of
  // an item without one, and the true arm of a truth value): the ASSIGN,
  // then on past the GOTO, the test being false whenever it runs.
  kStepTruthHeld,
  // ASSIGN t, v then arithmetic on t and COPY v, t: `v op= x`.
  kStepAssignArithmeticCopy,
  // The same three where an operand may name an alias (an array element
  // or a field), each bound as when its instruction runs alone.
  kStepBoundAssignArithmeticCopy,
  // PUSH marker, CALL getline and the two tests after it: a range's read.
  kStepRangeRead,
  // ASSIGN t, C then a GOTO to a GOTO to EQ V(t), Z and its GOTO: a
  // range's start pattern found false.
  kStepRangeStartTest,
  // ASSIGN t, v then CONCAT V(t), x and COPY v, V(t): `v = v x`.
  kStepAppend,
  // ELEMENT, POP slot k, PUSH alias k, then one (or two) PUSHes of plain
  // VALUEs and the CALL of a built-in that may be lent its first argument:
  // a field passed as the first of two (or three) arguments.
  kStepElementFirstOfTwo,
  kStepElementFirstOfThree,
  // A comparison or MATCHOP naming no alias, then the truth value it leaves
  // and that value's test (kTestedTruthValue), its ASSIGNs and EQ naming
  // no alias either.
  kStepEqualTested,
  kStepNotEqualTested,
  kStepOrderedTested,
  kStepMatchTested,
  // ELEMENT+POP+MATCHOP as kStepElementPopMatch, then the same.
  kStepElementPopMatchTested,
  // ASSIGN t, v then arithmetic on t (kAssignArithmetic), naming no alias.
  kStepAssignArithmetic,
  // An ASSIGN into a temporary of the code generator, naming no alias.
  kStepAssignTemporary,
  // ASSIGN t, r then COPY v, V(t) (kResultCopy), naming no alias.
  kStepResultCopy,
  // PUSH marker, the items (plain VALUEs and fields named by a constant)
  // and CALL print, without redirection (exec/print_step.h).
  kStepPrintStatement,
  // PUSH marker, then ELEMENT, POP slot k, PUSH alias k and the CALL of
  // length: a field lent to length as its only argument (exec/lent_length.h).
  kStepLentLength,
  // The same, then ASSIGN t, V(@@RV@@) into a temporary and `v += t` or
  // `v -= t` (kUpdate), naming no alias.
  kStepLentLengthUpdate,
  // The same ASSIGN, then a comparison of t, its truth value tested
  // (kTestedTruthValue), naming no alias.
  kStepLentLengthTested,
  // PUSH marker, PUSH v (a VALUE, no alias) and the CALL of length, then
  // as the three steps above: the length of a variable or a constant.
  kStepValueLength,
  kStepValueLengthUpdate,
  kStepValueLengthTested,
  // PUSH marker, then a field lent as the first argument of index (or of
  // substr with two or three arguments) as kStepElementFirstOfTwo (or
  // Three) plans it, then ASSIGN t, V(@@RV@@) and COPY v, V(t)
  // (kResultCopy), naming no alias: `v = index(f, x)`, `v = substr(f, m, n)`
  // (exec/lent_call_result.h).
  kStepLentIndexCopy,
  kStepLentSubstrOfTwoCopy,
  kStepLentSubstrOfThreeCopy,
  // The same for `v = split(f, a)` and `v = split(f, a, sep)`.
  kStepLentSplitOfTwoCopy,
  kStepLentSplitOfThreeCopy,
  // kStepElementPopMatchTested where nothing reads the truth value but
  // the test right after it (exec/tested_truth_step.h).
  kStepElementPopMatchGiven,
  // The held truth test of an item without a pattern (kStepTruthHeld),
  // then the instructions of kStepLentLengthUpdate (or ...Tested) at the
  // PUSH after its GOTO, the ASSIGN of the call's result naming the held
  // test's temporary: that ASSIGN overwrites what the held test stored.
  kStepHeldLentLengthUpdate,
  kStepHeldLentLengthTested,
  // kStepLentLength, then ASSIGN t, V(@@RV@@) and ADD (or SUB) V(t), x
  // (kAssignArithmetic) and `v += t` or `v -= t` (kUpdate), naming no
  // alias: `v += length(f) + x`.
  kStepLentLengthSumUpdate,
  // The held truth test, then that step, as kStepHeldLentLengthUpdate.
  kStepHeldLentLengthSumUpdate,
  // COPY of the end pattern's truth into the range state (and the GOTO
  // after a copy of 1), then kStepRangeRead (exec/range_step.h).
  kStepRangeStateCopyRead,
  // ASSIGN t, v and the arithmetic on t (kAssignArithmetic), then EQ V(t), z
  // as kStepEqualTested plans it: `NR % 2 == 0` (exec/arithmetic_tested.h).
  kStepArithmeticTested,
  // The same where nothing reads the truth value but its test, as
  // kStepElementPopMatchGiven.
  kStepArithmeticGiven,
  // HALT: the list ends here (plan/list_ends.h), unless the instruction
  // was rewritten since.
  kStepListEnd,
};
/// The last step: one past it is the number of steps.
inline constexpr uint8_t kLastStep = kStepListEnd;

/// Plans every instruction of the lists (null lists are skipped). The
/// program must be complete: only a closing HALT may still change.
void plan_steps(const Instruction* const* lists, size_t count);
/// Makes every instruction a plain step again (start-up).
void forget_planned_steps();

}  // namespace quib
