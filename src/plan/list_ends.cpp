#include "plan/list_ends.h"

#include "exec/opcodes.h"
#include "plan/steps.h"
#include "plan/tables.h"
#include "runtime/fast_paths.h"
#include "runtime/runtime.h"

namespace quib {

void plan_list_ends(const Instruction* const* lists, size_t count) {
  if (!kFastPaths) return;
  for (size_t k = 0; k < count; ++k) {
    for (const Instruction* in = lists[k]; in; in = deref<Instruction>(in->next)) {
      // A HALT leaves the list with 0, as the plain step does, whatever its
      // operands. The step tests the opcode again: the closing HALT is the
      // one instruction that may still be rewritten after the plan.
      if (in->opcode == HALT) planned_steps[ref_of(in)] = kStepListEnd;
    }
  }
}

}  // namespace quib
