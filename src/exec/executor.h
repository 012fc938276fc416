// The dispatch loop that runs one instruction list, and the executor state
// shared by every run. None of the state is reset between runs: the binding
// slots keep their last references and the for-in iterator its position.
#pragma once
#include <cstdint>

#include "runtime/layout.h"
#include "runtime/limits.h"

namespace quib {

/// Alias k stands for the VALUE in binding slot k during one instruction.
/// The table is filled once, by init_alias_table, and never changed.
inline Value* alias_table[kAliasCount];
/// Written by POP; read when an operand names the alias of the same index.
inline Ref binding_slots[kAliasCount];

/// The instruction being executed.
inline Instruction* current_instruction = nullptr;

/// The instruction after `in`, which is not a list's closing HALT (only
/// that one has no next instruction): no test for 0.
inline Instruction* next_instruction(const Instruction* in) {
  return reinterpret_cast<Instruction*>(heap_base + in->next);
}
/// Set by the conditional instructions; 0 makes the loop skip the
/// instruction that follows.
inline int16_t condition_flag = 0;
/// The one position of every for-in loop (FIRSTKEY, NEXTKEY).
inline Assoc* for_in_iterator = nullptr;

/// Creates the 25 alias VALUEs, in table order, and forgets every resolved
/// jump and planned step (start-up).
void init_alias_table();

/// Runs the list that begins at `head`: 0 at HALT or NEXT, 1 at EXIT.
int run_list(Instruction* head);

}  // namespace quib
