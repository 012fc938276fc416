// The plan of the tested truth values' arms (exec/truth_arms.h).
#include "exec/truth_arms.h"

#include <vector>

#include "exec/opcodes.h"
#include "plan/shapes.h"
#include "runtime/fast_paths.h"
#include "runtime/runtime.h"

namespace quib {
namespace {

// The entries the last plan filled, emptied by the next.
std::vector<Ref> filled;

const Instruction* next_of(const Instruction* in) { return deref<Instruction>(in->next); }

}  // namespace

void plan_truth_arms(const Instruction* const* lists, size_t count) {
  for (Ref r : filled) truth_arms[r] = {};
  filled.clear();
  if (!kFastPaths) return;
  for (size_t k = 0; k < count; ++k) {
    for (const Instruction* in = lists[k]; in && in->opcode != HALT; in = next_of(in)) {
      const TestedTruthParts parts = tested_truth_value_at(in);
      if (!parts.test || !parts.test->next) continue;
      // The two ASSIGNs name one SYMBOL (tested_truth_value_at's finding).
      TruthArms& arms = truth_arms[ref_of(in)];
      arms.symbol = parts.assign_set->op1.ref;
      arms.constant[0] = parts.assign_otherwise->op2.ref;
      arms.constant[1] = parts.assign_set->op2.ref;
      arms.jump = parts.test->next;
      filled.push_back(ref_of(in));
    }
  }
}

}  // namespace quib
