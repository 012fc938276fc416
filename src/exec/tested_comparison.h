// EQ naming no alias, then the truth value it leaves and that value's test
// (kStepEqualTested): where both operands hold due numbers (a counter's
// remainder against a constant, say), their numbers decide, as EQ's
// handler decides for two numeric texts; any other pair goes through the
// handler. Then exec_truth_value_test.
#pragma once
#include "runtime/layout.h"

namespace quib {

/// The comparison and the test: returns where the list goes on.
Instruction* exec_equal_tested(Instruction* c);

}  // namespace quib
