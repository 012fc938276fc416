/*
 * Matches short runs of emitted instructions against the shapes of the code generator. Each
 * recogniser starts at one instruction, follows the next links and, for GOTOs, the label table,
 * and gives back the parts it found, or null or empty parts. Nothing here writes to an instruction
 * or keeps state, so an answer holds for the lists and labels as they stand: a shape still being
 * emitted, or one whose label is not defined yet, is reported as absent.
 */
#include "plan/shapes.h"

#include "builtins/builtin_table.h"
#include "exec/binding.h"
#include "exec/eval_stack.h"
#include "exec/labels.h"
#include "exec/opcodes.h"
#include "runtime/limits.h"
#include "runtime/symbol.h"

namespace quib {
namespace {

// Needs a non-null `in`, so callers test settled() first, which also makes the result non-null.
const Instruction* next_of(const Instruction* in) { return deref<Instruction>(in->next); }

// The closing HALT of a list is the one instruction that emission may still
// rewrite, so no shape ends or goes on there.
bool settled(const Instruction* in) { return in && in->next != 0; }

// EQ V(t), Z then a GOTO.
bool tests_truth_of(const Instruction* eq, const Symbol* t) {
  // A null or closing `eq` leaves `jump` null, which stops the test below before `eq` is read. Z
  // is not looked at; that is left to the users.
  const Instruction* jump = settled(eq) ? next_of(eq) : nullptr;
  return t && jump && eq->opcode == EQ && settled(jump) && jump->opcode == GOTO &&
         eq->op1.ref == t->target;
}

// A PUSH of a VALUE: neither marker, nor an alias.
bool pushes_plain_value(const Instruction* in) {
  // The markers travel in the same operand as a VALUE's Ref, so they are told apart by their raw
  // values.
  return in->opcode == PUSH && in->op1.raw != kArgumentMarker && in->op1.raw != kRedirectMarker &&
         alias_index_of(in->op1.raw) < 0;
}

// After the PUSH of a first argument: the PUSHes of plain VALUEs and the
// CALL of a built-in that has a body for a lent first argument, taking
// that many arguments; false when they are not there.
bool first_argument_call_after(const Instruction* push, ElementPopParts* parts) {
  int later = 0;
  const Instruction* in = next_of(push);
  // A third plain PUSH ends the loop uncounted and then fails the CALL test.
  for (; settled(in) && pushes_plain_value(in) && later < kMostLaterArguments; in = next_of(in))
    ++later;
  if (later == 0 || !settled(in) || in->opcode != CALL) return false;
  const BuiltinEntry* row = builtin_of(deref<Symbol>(in->op1.ref));
  // `later` leaves out the first argument, hence the + 1: two later PUSHes make three arguments,
  // which a row taking 2 to 3 accepts and one taking 2 at most refuses.
  if (!row || !row->lent_first_body || later + 1 < row->fewest_arguments ||
      later + 1 > row->most_arguments)
    return false;
  // Written only after every test has passed, so on failure the caller's kElementPopPush stands.
  parts->shape = Shape::kElementFirstArgumentCall;
  parts->call = in;
  parts->later = later;
  return true;
}

// The instruction a settled GOTO's label marks, or null while the label is
// not defined.
const Instruction* defined_target(const Instruction* jump) {
  if (!settled(jump) || jump->opcode != GOTO) return nullptr;
  return defined_label_of(jump);
}

}  // namespace

// The shape grows step by step, and a step that fails returns the longest one already established.
// `element` must not be null.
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
  // The slot is never negative, so an operand that is no alias, for which alias_index_of is
  // negative, cannot match it.
  if (!settled(next) || alias_index_of(next->op1.raw) != parts.slot) return parts;
  if (next->opcode == PUSH) {
    parts.shape = Shape::kElementPopPush;
    parts.reader = next;
    const Instruction* call = next_of(next);
    // The lent last argument is tried first; only a CALL that does not qualify, or further PUSHes,
    // lead to the first-argument shape.
    if (settled(call) && call->opcode == CALL && calls_text_reader(call)) {
      parts.shape = Shape::kElementPopPushCall;
      parts.call = call;
    } else {
      first_argument_call_after(next, &parts);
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

// A zero source is refused, so the callers' comparisons with op2 are against a real VALUE.
bool assigns_temporary(const Instruction* assign) {
  if (assign->opcode != ASSIGN || !assign->op2.ref) return false;
  const Symbol* t = deref<Symbol>(assign->op1.ref);
  return t && t->kind == kKindVariable && t->target && symbol_name(t)[0] == '@' &&
         symbol_name(t)[1] == 't';
}

// The opcodes are not checked here; they must come from update_at. If t were v or x, the ASSIGN's
// result would share storage with an operand. x is not compared with v, so `v += v` passes.
bool fixed_update_shape(const Instruction* assign, const Instruction* arithmetic,
                        const Instruction* copy) {
  if (!assigns_temporary(assign)) return false;
  const Ref t = deref<Symbol>(assign->op1.ref)->target;
  const Ref v = assign->op2.ref;
  const Ref x = arithmetic->op2.ref;
  return x && t != v && t != x && arithmetic->op1.ref == t && copy->op1.ref == v &&
         copy->op2.ref == t;
}

bool fixed_assign_arithmetic_shape(const Instruction* assign, const Instruction* arithmetic) {
  if (!assigns_temporary(assign)) return false;
  const Ref t = deref<Symbol>(assign->op1.ref)->target;
  const Ref x = arithmetic->op2.ref;
  return x && t != assign->op2.ref && t != x && arithmetic->op1.ref == t;
}

const Instruction* truth_test_at(const Instruction* assign) {
  if (assign->opcode != ASSIGN || !settled(assign)) return nullptr;
  const Instruction* eq = next_of(assign);
  return tests_truth_of(eq, deref<Symbol>(assign->op1.ref)) ? eq : nullptr;
}

// The result is the EQ the jump lands on, not the GOTO, and that EQ must test the same symbol's
// VALUE.
const Instruction* truth_jump_at(const Instruction* assign) {
  const Instruction* jump = settled(assign) ? next_of(assign) : nullptr;
  if (assign->opcode != ASSIGN || !jump || !settled(jump) || jump->opcode != GOTO) return nullptr;
  const Instruction* target = defined_label_of(jump);
  return target && tests_truth_of(target, deref<Symbol>(assign->op1.ref)) ? target : nullptr;
}

// Any variable is accepted as the target; fixed_assign_arithmetic_shape narrows it to temporaries.
const Instruction* assign_arithmetic_at(const Instruction* assign) {
  const Instruction* arithmetic = settled(assign) ? next_of(assign) : nullptr;
  if (assign->opcode != ASSIGN || !settled(arithmetic) || !is_arithmetic(arithmetic->opcode))
    return nullptr;
  const Symbol* t = deref<Symbol>(assign->op1.ref);
  return t && t->kind == kKindVariable && t->target && arithmetic->op1.ref == t->target ? arithmetic
                                                                                        : nullptr;
}

// Every failure returns empty parts, so one non-null member means that all are set.
TestedTruthParts tested_truth_value_at(const Instruction* c) {
  if (!settled(c) || !is_comparison_or_match(c->opcode)) return {};
  TestedTruthParts parts;
  parts.set_jump = next_of(c);
  if (!settled(parts.set_jump)) return {};
  parts.assign_otherwise = next_of(parts.set_jump);
  if (!settled(parts.assign_otherwise) || parts.assign_otherwise->opcode != ASSIGN) return {};
  parts.end_jump = next_of(parts.assign_otherwise);
  if (!settled(parts.end_jump)) return {};
  parts.assign_set = next_of(parts.end_jump);
  // Both arms must store into the same symbol, or the EQ would test a VALUE that one arm left
  // unset.
  if (!settled(parts.assign_set) || parts.assign_set->opcode != ASSIGN ||
      parts.assign_set->op1.ref != parts.assign_otherwise->op1.ref)
    return {};
  parts.test = next_of(parts.assign_set);
  // defined_target also checks that both jumps are GOTOs. An undefined label gives null, which
  // never equals these non-null instructions.
  if (defined_target(parts.set_jump) != parts.assign_set ||
      defined_target(parts.end_jump) != parts.test ||
      !tests_truth_of(parts.test, deref<Symbol>(parts.assign_set->op1.ref)))
    return {};
  return parts;
}

const Instruction* result_copy_at(const Instruction* assign) {
  const Instruction* copy = settled(assign) ? next_of(assign) : nullptr;
  if (!assigns_temporary(assign) || !settled(copy) || copy->opcode != COPY) return nullptr;
  const Ref t = deref<Symbol>(assign->op1.ref)->target;
  return copy->op2.ref == t && copy->op1.ref && copy->op1.ref != t &&
                 copy->op1.ref != assign->op2.ref
             ? copy
             : nullptr;
}

// Only the order of opcodes is checked; whether the operands fit is for fixed_update_shape to say.
UpdateParts update_at(const Instruction* assign) {
  const Instruction* arithmetic = settled(assign) ? next_of(assign) : nullptr;
  const Instruction* copy = settled(arithmetic) ? next_of(arithmetic) : nullptr;
  if (assign->opcode != ASSIGN || !arithmetic || !is_arithmetic(arithmetic->opcode) ||
      !settled(copy) || copy->opcode != COPY)
    return {};
  return {arithmetic, copy};
}

}  // namespace quib
