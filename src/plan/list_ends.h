// The HALTs that end the runs of the lists, which the dispatch loop leaves
// at once (kStepListEnd) rather than through the plain step's switch on
// the opcode.
#pragma once
#include <cstddef>

#include "runtime/layout.h"

namespace quib {

/// Plans every HALT of the lists as kStepListEnd.
void plan_list_ends(const Instruction* const* lists, size_t count);

}  // namespace quib
