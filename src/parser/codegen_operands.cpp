#include "parser/codegen_operands.h"

#include "driver/exit.h"
#include "exec/executor.h"
#include "parser/codegen_messages.h"
#include "parser/emit.h"
#include "runtime/limits.h"
#include "runtime/symbol.h"

namespace quib {
namespace {

int binding_counter = 0;
// Slot k is marked from the POP that fills it until the alias k that stands
// for the element has been consumed by the instruction that uses it last.
bool slot_awaits_use[kAliasCount];

int alias_index(const Value* v) {
  for (int k = 0; k < kAliasCount; ++k) {
    if (alias_table[k] == v) return k;
  }
  return -1;
}

}  // namespace

bool is_temporary(const Value* v) {
  return v && v->owner && symbol_name(deref<Symbol>(v->owner))[0] == '@';
}

int take_binding_slot(bool awaits_use) {
  int slot = binding_counter;
  if (slot_awaits_use[slot]) fatal_error(kMsgTooManyPendingElements);
  slot_awaits_use[slot] = awaits_use;
  binding_counter = (binding_counter + 1) % kAliasCount;
  return slot;
}

void consume_operand(const Value* v) {
  int k = v ? alias_index(v) : -1;
  if (k >= 0) slot_awaits_use[k] = false;
}

void release_value(const Value* v) {
  release_operand(v);
  consume_operand(v);
}

}  // namespace quib
