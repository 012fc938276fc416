// The truth value a comparison or a match leaves, and its test, once the
// relation has set the flag:
//   C   GOTO S   ASSIGN t, K0   GOTO E   S: ASSIGN t, K1   E: EQ V(t), 0   GOTO L
// The tested step (exec_truth_value_test, exec/operations.h) makes the
// ASSIGN of the arm the flag chose and knows the test's outcome from the
// constant that arm gives. Where the plan proves that nothing ever reads t
// but such tests, each right after the ASSIGN that gives it, what t holds
// between them is never looked at: the step need not store the truth value
// at all, as long as the ASSIGN would have kept t's block, and once it
// would have, it always will (every store into t is then of a constant's
// text of the same length). A field matched so is planned as the "given"
// step, kStepElementPopMatchGiven.
#pragma once
#include <cstddef>

#include "runtime/layout.h"

namespace quib {

/// Plans as kStepElementPopMatchGiven each kStepElementPopMatchTested whose
/// truth value is read by such tests alone. Runs after every instruction
/// has its step.
void plan_tested_truths(const Instruction* const* lists, size_t count);
/// The given step's tail, from the conditional instruction `c` that has
/// just set the flag: returns where the list goes on.
Instruction* exec_given_truth(Instruction* c);

}  // namespace quib
