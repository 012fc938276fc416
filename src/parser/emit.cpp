#include "parser/emit.h"

#include "driver/exit.h"
#include "runtime/limits.h"

namespace quib {

// Placeholders until emission lands.
void init_emission() {
  Ref r = heap_alloc_record(sizeof(Instruction));
  if (!r) fatal_error(kMsgOutOfMemoryInstruction);
  main_head = emission_tail = deref<Instruction>(r);
}
void clear_label_table() {}
void emit(uint16_t, EmitOperand, EmitOperand) {}
void emit_goto(const char*, int) {}
int new_label_number() { return 0; }
void make_label(const char*, int) {}
Instruction* find_label(const char*, int) { fatal_error(kMsgNoLabel); }
Symbol* new_temporary() { fatal_error(kMsgOutOfTemps); }
void release_temporary(const char*) {}
void release_operand(const Value*) {}
void push_pending(const Value*) {}
void release_pending() {}
void begin_section(Section) {}
void end_section() {}

}  // namespace quib
