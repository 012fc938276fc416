// GOTO targets. A jump's label is looked up the first time the jump runs
// and kept: labels are never removed and the first definition of a name
// and number always wins, so a found target can never change. A label that
// was never defined is still reported when the jump runs, not before.
#pragma once
#include "runtime/layout.h"

namespace quib {

/// The instruction the GOTO `jump` continues at ("AWKRUN01E" when its
/// label was never defined).
Instruction* jump_target(const Instruction* jump);
/// Drops every kept target (start-up).
void forget_jump_targets();

/// When not 0, the run ends quietly (status 0) after this many jumps. Only
/// the fuzz driver sets it: its inputs are programs that may loop for ever.
inline unsigned long long jump_limit = 0;

}  // namespace quib
