#include "plan/shapes.h"

#include "builtins/builtin_table.h"
#include "exec/binding.h"
#include "exec/labels.h"
#include "exec/opcodes.h"
#include "runtime/limits.h"

namespace quib {
namespace {

const Instruction* next_of(const Instruction* in) { return deref<Instruction>(in->next); }

// The closing HALT of a list is the one instruction that emission may still
// rewrite, so no shape ends or goes on there.
bool settled(const Instruction* in) { return in && in->next != 0; }

// EQ V(t), Z then a GOTO.
bool tests_truth_of(const Instruction* eq, const Symbol* t) {
  const Instruction* jump = settled(eq) ? next_of(eq) : nullptr;
  return t && jump && eq->opcode == EQ && settled(jump) && jump->opcode == GOTO &&
         eq->op1.ref == t->target;
}

}  // namespace

ElementPopParts element_pop_at(const Instruction* element) {
  ElementPopParts parts;
  const Instruction* pop = settled(element) ? next_of(element) : nullptr;
  if (element->opcode != ELEMENT || !settled(pop) || pop->opcode != POP ||
      pop->op1.raw >= kAliasCount)
    return parts;
  parts.shape = Shape::kElementPop;
  parts.pop = pop;
  parts.slot = static_cast<int>(pop->op1.raw);
  const Instruction* next = next_of(pop);
  if (!settled(next) || alias_index_of(next->op1.raw) != parts.slot) return parts;
  if (next->opcode == PUSH) {
    parts.shape = Shape::kElementPopPush;
    parts.reader = next;
    const Instruction* call = next_of(next);
    if (settled(call) && call->opcode == CALL && calls_text_reader(call)) {
      parts.shape = Shape::kElementPopPushCall;
      parts.call = call;
    }
  } else if (next->opcode == MATCHOP && alias_index_of(next->op2.raw) < 0) {
    parts.shape = Shape::kElementPopMatch;
    parts.reader = next;
  }
  return parts;
}

bool calls_text_reader(const Instruction* call) {
  const BuiltinEntry* row = builtin_of(deref<Symbol>(call->op1.ref));
  return row && row->lends_last_argument;
}

const Instruction* truth_test_at(const Instruction* assign) {
  if (assign->opcode != ASSIGN || !settled(assign)) return nullptr;
  const Instruction* eq = next_of(assign);
  return tests_truth_of(eq, deref<Symbol>(assign->op1.ref)) ? eq : nullptr;
}

const Instruction* truth_jump_at(const Instruction* assign) {
  const Instruction* jump = settled(assign) ? next_of(assign) : nullptr;
  if (assign->opcode != ASSIGN || !jump || !settled(jump) || jump->opcode != GOTO) return nullptr;
  const char name[4] = {jump->op1.label[0], jump->op1.label[1], jump->op1.label[2], '\0'};
  const Instruction* target = defined_label(name, jump->op2.label_number);
  return target && tests_truth_of(target, deref<Symbol>(assign->op1.ref)) ? target : nullptr;
}

UpdateParts update_at(const Instruction* assign) {
  const Instruction* arithmetic = settled(assign) ? next_of(assign) : nullptr;
  const Instruction* copy = settled(arithmetic) ? next_of(arithmetic) : nullptr;
  if (assign->opcode != ASSIGN || !arithmetic || !is_arithmetic(arithmetic->opcode) ||
      !settled(copy) || copy->opcode != COPY)
    return {};
  return {arithmetic, copy};
}

}  // namespace quib
