// The dispatch loop that runs one instruction list, and the executor state
// shared by every run.
#pragma once
#include <cstdint>

#include "runtime/layout.h"
#include "runtime/limits.h"

namespace quib {

/// Alias k stands for the VALUE in binding slot k during one instruction.
inline Value* alias_table[kAliasCount];
inline Ref binding_slots[kAliasCount];

/// Creates the 25 alias VALUEs, in table order (start-up).
void init_alias_table();

/// Runs the list that begins at `head`: 0 at HALT or NEXT, 1 at EXIT.
int run_list(Instruction* head);

}  // namespace quib
