// The read that ends each turn of a range pattern's loop, as one step.
#pragma once

#include "runtime/layout.h"

namespace quib {

/// Whether `push` starts the tail a range item runs after its end pattern:
///   PUSH marker   CALL getline   EQ V(@@RV@@), 0   GOTO end of the item
///   EQ state, 0   GOTO the action   GOTO end of the item
/// where state is the VALUE every range keeps its end pattern's truth in.
bool is_range_read(const Instruction* push);
/// Runs those seven instructions as they would run one by one (each jump
/// taken is counted), and returns where the list goes on.
Instruction* exec_range_read(Instruction* push);

}  // namespace quib
