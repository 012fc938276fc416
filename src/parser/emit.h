// Code emission: appending INSTRUCTIONs to the list being built, labels
// named by name and number, the 50 temporaries, the pending-operand list,
// and the BEGIN and END sections.
#pragma once
#include <cstdint>
#include <vector>

#include "exec/labels.h"
#include "runtime/layout.h"

namespace quib {

/// What `emit` stores in an operand field; the opcode table says which of
/// these each opcode takes.
struct EmitOperand {
  uint32_t raw = 0;             // a Ref, a binding-slot index or a stack marker
  const char* label = nullptr;  // a label name (GOTO operand 1)
  int number = 0;               // a label number (GOTO operand 2)
};
inline EmitOperand op_none() { return {}; }
inline EmitOperand op_value(const Value* v) { return {ref_of(v), nullptr, 0}; }
inline EmitOperand op_symbol(const Symbol* s) { return {ref_of(s), nullptr, 0}; }
inline EmitOperand op_slot(int slot) { return {static_cast<uint32_t>(slot), nullptr, 0}; }
inline EmitOperand op_raw(uint32_t raw) { return {raw, nullptr, 0}; }
inline EmitOperand op_label(const char* name) { return {0, name, 0}; }
inline EmitOperand op_label_number(int number) { return {0, nullptr, number}; }

enum class Section { kBegin, kEnd };

inline Instruction* main_head = nullptr;   // first instruction of the main list
inline Instruction* begin_head = nullptr;  // null while the program has no BEGIN item
inline Instruction* end_head = nullptr;    // null while the program has no END item
inline Instruction* emission_tail = nullptr;

/// Creates the main list's first (empty) instruction; it is also the tail.
void init_emission();
/// Empties the label table.
void clear_label_table();

/// Appends one instruction ("AWKGEN01E" for an opcode the table lacks).
void emit(uint16_t opcode, EmitOperand a, EmitOperand b);
/// Convenience for emit(GOTO, name, number).
void emit_goto(const char* name, int number);
int new_label_number();
/// Defines (name, number) at the emission tail.
void make_label(const char* name, int number);
// The lookups of labels (find_label, defined_label, label_targets) are
// declared in exec/labels.h.

/// Reserves the lowest free temporary ("AWKYAC01E" when all 50 are taken).
Symbol* new_temporary();
void release_temporary(const char* name);
/// Releases `v` when it is a temporary's VALUE; otherwise nothing.
void release_operand(const Value* v);
/// The pending-operand list; null entries are markers ("AWKYAC10E").
void push_pending(const Value* v);
void release_pending();

void begin_section(Section which);
void end_section();

}  // namespace quib
