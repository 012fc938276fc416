// What a tested truth value's six instructions (exec_truth_value_test,
// exec/operations.h) name, worked out once before BEGIN for each
// conditional instruction C they follow:
//   C   GOTO S   ASSIGN t, K0   GOTO E   S: ASSIGN t, K1   E: EQ V(t), 0   GOTO L
// the temporary's SYMBOL, the constant of each arm and the last GOTO. The
// step reads them with one load in place of walking the five links.
#pragma once
#include <cstddef>

#include "runtime/layout.h"

namespace quib {

/// Indexed by the arm the flag chose: the ASSIGN's SYMBOL and constant
/// when the flag stayed 0 (K0) and when it was set (K1), and the test's
/// GOTO. A jump of 0: nothing was worked out for that instruction.
struct TruthArms {
  Ref symbol;
  Ref constant[2];
  Ref jump;
};
inline TruthArms truth_arms[1u << 16];

/// Fills truth_arms for every conditional instruction of the lists that
/// such a tested truth value follows, and empties the entries of the last
/// plan. Runs before BEGIN, after the steps are planned.
void plan_truth_arms(const Instruction* const* lists, size_t count);

}  // namespace quib
