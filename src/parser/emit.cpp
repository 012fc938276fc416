/*
 * Builds the program as linked lists of instructions, and tracks the labels, temporaries and
 * pending operands of the translation. The tail is an empty instruction that the next emit fills
 * before linking a new one, so a label made at the tail marks whatever is emitted next. Jumps hold
 * a label's name and number, not an address, so they can be emitted before the label exists.
 * init_emission must run before the first emit, which writes through the tail.
 */
#include "parser/emit.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/exit.h"
#include "exec/opcode_table.h"
#include "exec/opcodes.h"
#include "runtime/code_records.h"
#include "runtime/limits.h"
#include "runtime/symbol.h"

namespace quib {
namespace {

// Entry n holds the chain of every LABEL with number n. The table starts
// with 999 entries and grows, so any number of constructs can be labelled.
std::vector<Ref> label_table(kLabelTableSize, 0);
// clear_label_table leaves this alone, so numbers go on from the last one handed out.
int label_counter = 0;

bool temporary_in_use[kTemporaryCount];
const Value* pending[kPendingOperands];
int pending_count = 0;

// Holds a single tail, so a section must end before another begins.
Instruction* saved_main_tail = nullptr;

bool same_label_name(const char* a, const char* b) { return std::strncmp(a, b, 3) == 0; }

}  // namespace

void init_emission() { main_head = emission_tail = new_instruction(); }

void clear_label_table() { label_table.assign(kLabelTableSize, 0); }

void emit(uint16_t opcode, EmitOperand a, EmitOperand b) {
  const OpcodeRow* row = find_opcode_row(opcode);
  if (!row) fatal_errorf(kMsgBadInstruction, opcode);
  Instruction* at = emission_tail;
  at->opcode = opcode;
  switch (row->kind1) {
    case kOperandLabel:
      // The copy below writes just three bytes, so the field is cleared first.
      at->op1.raw = 0;
      std::strncpy(at->op1.label, a.label, 3);
      break;
    case kOperandNone:
      break;
    default:
      at->op1.raw = a.raw;
  }
  switch (row->kind2) {
    case kOperandLabel:
      at->op2.raw = 0;
      at->op2.label_number = static_cast<int16_t>(b.number);
      break;
    case kOperandNone:
      break;
    default:
      at->op2.raw = b.raw;
  }
  Instruction* tail = new_instruction();
  at->next = ref_of(tail);
  emission_tail = tail;
}

void emit_goto(const char* name, int number) {
  emit(GOTO, op_label(name), op_label_number(number));
}

int new_label_number() { return label_counter++; }

void make_label(const char* name, int number) {
  Label* label = new_label();
  std::strncpy(label->name, name, 3);
  label->target = ref_of(emission_tail);
  // Number 999 in a table of 999 entries grows it to 1999. The link is taken afterwards, because
  // growing can move the entries.
  if (static_cast<size_t>(number) >= label_table.size()) label_table.resize(number * 2 + 1, 0);
  Ref* link = &label_table[number];
  while (*link) link = &deref<Label>(*link)->next;
  *link = ref_of(label);
}

// Chains are in order of definition, so of two labels with the same name and number the earlier
// one is found.
Instruction* defined_label(const char* name, int number) {
  if (number >= 0 && static_cast<size_t>(number) < label_table.size()) {
    for (Label* l = deref<Label>(label_table[number]); l; l = deref<Label>(l->next)) {
      if (same_label_name(l->name, name)) return deref<Instruction>(l->target);
    }
  }
  return nullptr;
}

Instruction* find_label(const char* name, int number) {
  if (Instruction* target = defined_label(name, number)) return target;
  fatal_error(kMsgNoLabel);
}

// An instruction with several labels appears once for each of them.
std::vector<Ref> label_targets() {
  std::vector<Ref> targets;
  for (Ref chain : label_table) {
    for (const Label* l = deref<Label>(chain); l; l = deref<Label>(l->next))
      targets.push_back(l->target);
  }
  return targets;
}

Symbol* new_temporary() {
  for (int n = 0; n < kTemporaryCount; ++n) {
    if (!temporary_in_use[n]) {
      temporary_in_use[n] = true;
      char name[8];
      std::snprintf(name, sizeof name, "@t%d", n);
      return lookup_symbol(name);
    }
  }
  fatal_error(kMsgOutOfTemps);
}

void release_temporary(const char* name) {
  if (name[0] != '@' || name[1] != 't' || name[2] < '0' || name[2] > '9') return;
  int n = 0;
  for (const char* p = name + 2; *p; ++p) {
    // Gives up before a long run of digits can overflow n.
    if (*p < '0' || *p > '9' || n > kTemporaryCount) return;
    n = n * 10 + (*p - '0');
  }
  if (n < kTemporaryCount) temporary_in_use[n] = false;
}

void release_operand(const Value* v) {
  if (!v || !v->owner) return;
  const char* name = symbol_name(deref<Symbol>(v->owner));
  if (name[0] == '@') release_temporary(name);
}

void push_pending(const Value* v) {
  if (pending_count >= kPendingOperands) fatal_error(kMsgTooManyOperands);
  pending[pending_count++] = v;
}

// Stops at the nearest marker, so operands pushed before it stay reserved: from a, null, b, c it
// releases c and b, drops the null and keeps a.
void release_pending() {
  while (pending_count > 0) {
    const Value* v = pending[--pending_count];
    if (!v) break;
    release_operand(v);
  }
}

void begin_section(Section which) {
  saved_main_tail = emission_tail;
  emission_tail = new_instruction();
  (which == Section::kBegin ? begin_head : end_head) = emission_tail;
}

void end_section() { emission_tail = saved_main_tail; }

}  // namespace quib
