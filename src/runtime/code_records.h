// Allocators of the records that hold the translated program.
#pragma once
#include "runtime/layout.h"

namespace quib {

/// A cleared INSTRUCTION ("AWKMEM01E Out of memory for INSTRUCTION").
Instruction* new_instruction();
/// A cleared LABEL ("AWKMEM01E Out of memory for LABEL").
Label* new_label();

}  // namespace quib
