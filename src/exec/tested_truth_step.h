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

#include "exec/due_number_steps.h"
#include "exec/truth_arms.h"
#include "runtime/fast_paths.h"
#include "runtime/layout.h"

namespace quib {

/// Plans as kStepElementPopMatchGiven each kStepElementPopMatchTested whose
/// truth value is read by such tests alone. Runs after every instruction
/// has its step.
void plan_tested_truths(const Instruction* const* lists, size_t count);
/// The given step's tail, from the conditional instruction `c` that has
/// just set the flag: returns where the list goes on.
Instruction* exec_given_truth(Instruction* c);

/// By the conditional instruction's offset: whether its given step has
/// found t's block holding a truth value in place yet.
inline uint8_t given_truth_settled[1u << 16];

/// exec_given_truth for a step that ends with it: the settled case, in
/// which only the test's outcome is worked out, inline.
[[gnu::always_inline]] inline Instruction* given_truth_tail(Instruction* c) {
  uint8_t* const base = heap_base;
  const auto at = static_cast<Ref>(reinterpret_cast<uint8_t*>(c) - base);
  if (!kFastPaths || !given_truth_settled[at] || jump_limit) [[unlikely]]
    return exec_given_truth(c);
  const TruthArms& arms = truth_arms[at];
  const Ref constant = condition_flag ? arms.constant[1] : arms.constant[0];
  return after_truth_test(base, base + constant == reinterpret_cast<uint8_t*>(zero_value),
                          reinterpret_cast<Instruction*>(base + arms.jump));
}

}  // namespace quib
