#include "exec/jumps.h"

#include <vector>

#include "driver/exit.h"
#include "parser/emit.h"

namespace quib {
namespace {

// Indexed by the GOTO's own Ref; 0 while the jump has not run yet (no
// instruction lives at offset 0).
std::vector<Ref> kept_targets;

}  // namespace

Instruction* jump_target(const Instruction* jump) {
  static unsigned long long jumps_taken = 0;
  if (jump_limit && ++jumps_taken > jump_limit) [[unlikely]]
    end_without_shutdown(kExitOk);
  if (kept_targets.empty()) kept_targets.assign(1u << 16, 0);
  Ref& kept = kept_targets[ref_of(jump)];
  if (kept) [[likely]]
    return deref<Instruction>(kept);
  const char name[4] = {jump->op1.label[0], jump->op1.label[1], jump->op1.label[2], '\0'};
  Instruction* target = find_label(name, jump->op2.label_number);
  kept = ref_of(target);
  return target;
}

void forget_jump_targets() { kept_targets.clear(); }

}  // namespace quib
