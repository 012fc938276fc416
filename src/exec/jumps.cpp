#include "exec/jumps.h"

#include <vector>

#include "driver/exit.h"
#include "exec/labels.h"

namespace quib {
namespace {

// The GOTOs whose targets are kept, so that forgetting touches no more of
// the table than the run did.
std::vector<Ref> kept_jumps;

// The label's own lookup, by the name and number the GOTO holds.
Instruction* labelled_target(const Instruction* jump) {
  const char name[4] = {jump->op1.label[0], jump->op1.label[1], jump->op1.label[2], '\0'};
  return find_label(name, jump->op2.label_number);
}

}  // namespace

Instruction* find_jump_target(const Instruction* jump) {
  static unsigned long long jumps_taken = 0;
  if (jump_limit && ++jumps_taken > jump_limit) [[unlikely]]
    end_without_shutdown(kExitOk);
  if (!kFastPaths) return labelled_target(jump);
  Ref& kept = kept_targets[ref_of(jump)];
  if (kept) return deref<Instruction>(kept);
  Instruction* target = labelled_target(jump);
  kept = ref_of(target);
  if (kept) kept_jumps.push_back(ref_of(jump));
  return target;
}

void forget_jump_targets() {
  for (Ref jump : kept_jumps) kept_targets[jump] = 0;
  kept_jumps.clear();
}

}  // namespace quib
