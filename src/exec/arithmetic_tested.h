// ASSIGN t, v and the arithmetic on t (kAssignArithmetic), then EQ V(t), z
// and the truth value it leaves and that value's test, all naming no
// alias: `NR % 2 == 0` as an item's pattern. A remainder of a due number
// by a numeric text whose result's text t's block holds, compared with a
// due number, is worked out here and stored as set_number would store it;
// anything else runs exec_assign_arithmetic and the comparison's step.
// The given variant ends as kStepElementPopMatchGiven does, where nothing
// reads the truth value but its test (exec/tested_truth_step.h).
#pragma once
#include "runtime/layout.h"

namespace quib {

/// The steps kStepArithmeticTested and kStepArithmeticGiven at the ASSIGN:
/// return where the list goes on.
Instruction* exec_arithmetic_tested(Instruction* assign);
Instruction* exec_arithmetic_given(Instruction* assign);

}  // namespace quib
