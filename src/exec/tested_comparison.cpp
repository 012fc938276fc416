#include "exec/tested_comparison.h"

#include "exec/due_number_steps.h"
#include "exec/executor.h"
#include "exec/operations.h"

namespace quib {

// Out of line: inlined, it would crowd the dispatch loop's hottest steps out.
[[gnu::noinline]] Instruction* exec_equal_tested(Instruction* c) {
  compare_due_numbers(c);
  return exec_truth_value_test(c);
}

}  // namespace quib
