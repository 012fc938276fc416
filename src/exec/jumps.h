// GOTO targets. A jump's label is looked up the first time the jump runs
// and kept: labels are never removed and the first definition of a name
// and number always wins, so a found target can never change. A label that
// was never defined is still reported when the jump runs, not before.
#pragma once
#include "plan/tables.h"
#include "runtime/fast_paths.h"
#include "runtime/layout.h"

namespace quib {

/// When not 0, the run ends quietly (status 0) after this many jumps. Only
/// the fuzz driver sets it: its inputs are programs that may loop for ever.
inline unsigned long long jump_limit = 0;

/// The instruction the GOTO `jump` continues at ("AWKRUN01E" when its
/// label was never defined): found the first time, then kept (looked up
/// every time in the plain build).
Instruction* find_jump_target(const Instruction* jump);
[[gnu::always_inline]] inline Instruction* jump_target(const Instruction* jump) {
  if (!kFastPaths || jump_limit) [[unlikely]]
    return find_jump_target(jump);
  const Ref kept = kept_targets[ref_of(jump)];
  return kept ? reinterpret_cast<Instruction*>(heap_base + kept) : find_jump_target(jump);
}
/// Drops every kept target (start-up).
void forget_jump_targets();

}  // namespace quib
