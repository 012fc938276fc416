#include "plan/steps.h"

#include <cstring>

#include "exec/binding.h"
#include "exec/labels.h"
#include "exec/opcodes.h"
#include "plan/field_use.h"
#include "runtime/fast_paths.h"
#include "runtime/limits.h"

namespace quib {
namespace {

const Instruction* next_of(const Instruction* in) { return deref<Instruction>(in->next); }

// The closing HALT of a list is the one instruction that emission may still
// rewrite, so it and anything that leans on it stays plain.
bool settled(const Instruction* in) { return in && in->next != 0; }

bool names_no_alias(const Instruction* in) { return !may_name_alias(in->op1.raw, in->op2.raw); }

// The step of an instruction that runs by itself. A GOTO binds nothing, so
// its operands (a label's name and number) need no alias test.
Step single_step(const Instruction* in) {
  if (!settled(in)) return kStepPlain;
  if (in->opcode == GOTO) return kStepGoto;
  if (!names_no_alias(in)) return kStepPlain;
  switch (in->opcode) {
    case NOP:
      return kStepNop;
    case ASSIGN:
      return kStepAssign;
    case COPY:
      return kStepCopy;
    case PUSH:
      return kStepPush;
    case POP:
      return kStepPop;
    case CALL:
      return kStepCall;
    case ELEMENT:
      return kStepElement;
    case CONCAT:
      return kStepConcat;
    case EQ:
      return kStepEqual;
    case NE:
      return kStepNotEqual;
    case GE:
    case LE:
    case LT:
    case GT:
      return kStepOrdered;
    case MATCHOP:
      return kStepMatch;
    case FIRSTKEY:
      return kStepFirstKey;
    case NEXTKEY:
      return kStepNextKey;
    case MEMBER:
      return kStepMember;
    default:
      return is_arithmetic(in->opcode) ? kStepArithmetic : kStepPlain;
  }
}

// ASSIGN, arithmetic, COPY: `v op= x`, whatever the operands name.
bool is_update(const Instruction* in) {
  const Instruction* arithmetic = settled(in) ? next_of(in) : nullptr;
  const Instruction* copy = settled(arithmetic) ? next_of(arithmetic) : nullptr;
  return in->opcode == ASSIGN && arithmetic && is_arithmetic(arithmetic->opcode) && settled(copy) &&
         copy->opcode == COPY;
}

// ELEMENT then POP into a slot (and PUSH of that slot's alias): what the
// translation lays down for every element an expression or a call uses.
Step element_step(const Instruction* in) {
  const Instruction* pop = settled(in) ? next_of(in) : nullptr;
  if (!pop || !settled(pop) || pop->opcode != POP || pop->op1.raw >= kAliasCount)
    return kStepElement;
  const Instruction* next = next_of(pop);
  const int slot = static_cast<int>(pop->op1.raw);
  if (!settled(next) || alias_index_of(next->op1.raw) != slot) return kStepElementPop;
  if (next->opcode == PUSH) {
    const Instruction* call = next_of(next);
    const bool calls =
        settled(call) && call->opcode == CALL && names_no_alias(call) && calls_text_reader(call);
    return calls ? kStepElementPopPushCall : kStepElementPopPush;
  }
  const bool matched = next->opcode == MATCHOP && alias_index_of(next->op2.raw) < 0;
  return matched ? kStepElementPopMatch : kStepElementPop;
}

// EQ V(t), Z then a GOTO, nothing bound.
bool tests_truth_of(const Instruction* eq, const Symbol* t) {
  const Instruction* jump = settled(eq) ? next_of(eq) : nullptr;
  return t && jump && eq->opcode == EQ && settled(jump) && jump->opcode == GOTO &&
         eq->op1.ref == t->target && names_no_alias(eq);
}

// ASSIGN t, C; EQ V(t), Z; GOTO: a truth value tested, nothing bound.
bool is_truth_test(const Instruction* in) {
  return in->opcode == ASSIGN && settled(in) && names_no_alias(in) &&
         tests_truth_of(next_of(in), deref<Symbol>(in->op1.ref));
}

// ASSIGN t, C then a GOTO to such a test of t: the other arm of a truth
// value. A label's target never changes once defined, so it is looked up
// here; one not defined yet is left to the plain jump and its report.
bool is_truth_jump(const Instruction* in) {
  const Instruction* jump = settled(in) ? next_of(in) : nullptr;
  if (in->opcode != ASSIGN || !jump || !settled(jump) || jump->opcode != GOTO ||
      !names_no_alias(in))
    return false;
  const char name[4] = {jump->op1.label[0], jump->op1.label[1], jump->op1.label[2], '\0'};
  const Instruction* target = defined_label(name, jump->op2.label_number);
  return target && tests_truth_of(target, deref<Symbol>(in->op1.ref));
}

Step plan_step(const Instruction* in) {
  if (is_truth_test(in)) return kStepTruthTest;
  if (is_truth_jump(in)) return kStepTruthJump;
  if (is_update(in)) {
    const Instruction* arithmetic = next_of(in);
    const bool unbound =
        names_no_alias(in) && names_no_alias(arithmetic) && names_no_alias(next_of(arithmetic));
    return unbound ? kStepAssignArithmeticCopy : kStepBoundAssignArithmeticCopy;
  }
  const Step single = single_step(in);
  return single == kStepElement ? element_step(in) : single;
}

}  // namespace

void plan_steps(const Instruction* const* lists, size_t count) {
  if (!kFastPaths) return;  // every instruction stays a plain step
  for (size_t k = 0; k < count; ++k) {
    for (const Instruction* in = lists[k]; in; in = next_of(in))
      planned_steps[ref_of(in)] = plan_step(in);
  }
}

void forget_planned_steps() { std::memset(planned_steps, 0, sizeof planned_steps); }

}  // namespace quib
