/*
 * Carves zero-filled instruction and label records out of the shared heap, treating exhaustion as
 * fatal.
 */
#include "runtime/code_records.h"

#include "driver/exit.h"
#include "runtime/limits.h"

namespace quib {

Instruction* new_instruction() {
  Ref r = heap_alloc_record(sizeof(Instruction));
  // Ref 0 never names a block, so zero means the allocation failed.
  if (!r) fatal_error(kMsgOutOfMemoryInstruction);
  return deref<Instruction>(r);
}

Label* new_label() {
  Ref r = heap_alloc_record(sizeof(Label));
  if (!r) fatal_error(kMsgOutOfMemoryLabel);
  return deref<Label>(r);
}

}  // namespace quib
