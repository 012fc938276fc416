// The instruction shapes that the code generator lays down and the speed
// layer recognises: one definition of each, which the planner (fused steps)
// and the field analysis (fields read once, right after their ELEMENT) both
// use. Each shape has a tag; the code generator's function that emits a
// shape (or a part of one) names its tag with lays_down(Shape::...), so a
// search for the tag finds the emitter, the recogniser and its users.
//
// The recognisers look at opcodes and at which operands are binding slots
// and aliases; whether other operands may name an alias, and anything that
// depends on the values, is left to their users.
#pragma once
#include <cstdint>

#include "runtime/heap.h"
#include "runtime/layout.h"

namespace quib {

/// The instruction after `in`; null for null, and for a list's closing
/// HALT, the one instruction that emission may still rewrite, which ends
/// no shape and lies in none.
inline const Instruction* settled_next(const Instruction* in) {
  return in && in->next ? deref<Instruction>(in->next) : nullptr;
}

enum class Shape : uint8_t {
  kNone,
  // ELEMENT a, s; POP slot k: every element an expression uses
  // (bind_element).
  kElementPop,
  // The same, then PUSH alias k: an element passed to a built-in, or as
  // printf's format or an output's file name (translate_argument,
  // translate_printf_format, translate_redirection).
  kElementPopPush,
  // The same, then the CALL of a built-in that may read that last argument
  // where it lies (translate_call).
  kElementPopPushCall,
  // The same PUSH alias k, then one or two PUSHes of VALUEs that name no
  // alias (constants and variables), then the CALL of a built-in whose row
  // has a body for a lent first argument and takes that many arguments
  // and one more: an element passed as the first argument, nothing but
  // plain VALUEs after it (translate_argument, translate_call). That the
  // element is the call's first argument, the marker just below it, is
  // for the user to find (the field analysis follows the call).
  kElementFirstArgumentCall,
  // ELEMENT a, s; POP slot k; MATCHOP alias k, R, R naming no alias: an
  // element matched (translate_match, and translate_regex for a bare
  // pattern on $0).
  kElementPopMatch,
  // ASSIGN t, C; EQ V(t), Z; GOTO L: a truth value tested. The ASSIGN is
  // the last of a truth value's tail (emit_truth_value, translate_and,
  // translate_or) or an item's pattern (pattern_that_holds_one); the EQ
  // and GOTO are the test that uses it (translate_action_mark,
  // translate_condition, translate_not, translate_and, translate_or,
  // translate_expression_pattern, translate_range_tail).
  kTruthTest,
  // ASSIGN t, C; GOTO L, where L marks EQ V(t), Z and its GOTO: the other
  // arm of a truth value (emit_truth_value, translate_and, translate_or),
  // before such a test.
  kTruthJump,
  // ASSIGN t, v; arithmetic on t; COPY v, t: `v op= x`
  // (translate_assignment).
  kUpdate,
  // ASSIGN t, v; arithmetic on t: the left operand of `v op x` copied into
  // a temporary (translate_arithmetic). Where a COPY back follows, it is
  // kUpdate instead.
  kAssignArithmetic,
  // A conditional instruction C (a comparison or MATCHOP), then the truth
  // value it leaves and the test of that value:
  //   C; GOTO S; ASSIGN t, K0; GOTO E; S: ASSIGN t, K1; E: EQ V(t), Z; GOTO L
  // (translate_comparison, translate_match, translate_not, each through
  // emit_truth_value, and a test as kTruthTest names it).
  kTestedTruthValue,
  // ASSIGN t, r; COPY v, V(t): a result (a built-in's, from @@RV@@, or
  // any other expression's) stored into a variable, `v = f(...)`
  // (translate_assignment).
  kResultCopy,
};

/// Names, where the code generator emits it, the shape its instructions
/// form; it does nothing else.
constexpr void lays_down(Shape) {}

/// The parts of an ELEMENT+POP shape, from the ELEMENT.
struct ElementPopParts {
  Shape shape = Shape::kNone;  // kNone, or one of the kElementPop... shapes
  const Instruction* pop = nullptr;
  int slot = -1;                        // the POP's binding slot
  const Instruction* reader = nullptr;  // the PUSH or MATCHOP of alias k
  const Instruction* call = nullptr;    // the CALL after that PUSH, or after the later ones
  int later = 0;  // kElementFirstArgumentCall: the PUSHes between the first and the CALL
};
/// ELEMENT at `element`, POP into a binding slot, and what reads the slot's
/// alias right after (as its first operand), if it forms a longer shape.
ElementPopParts element_pop_at(const Instruction* element);

/// The most PUSHes after the first argument that kElementFirstArgumentCall
/// takes in.
inline constexpr int kMostLaterArguments = 2;

/// Whether the CALL `call` runs a built-in whose row says its last argument
/// may be lent where it lies (length, sub, gsub): it reads that argument's
/// text and nothing else of it, and reaches no field while it runs.
bool calls_text_reader(const Instruction* call);

/// Whether the ASSIGN `assign` stores a VALUE into a temporary of the code
/// generator: a variable whose VALUE is fixed for the run.
bool assigns_temporary(const Instruction* assign);

/// For kUpdate at `assign`, operands taken as emitted: whether they name a
/// temporary t, and three distinct VALUEs, t between v and itself
/// (ASSIGN t, v; op V(t), x; COPY v, V(t)).
bool fixed_update_shape(const Instruction* assign, const Instruction* arithmetic,
                        const Instruction* copy);

/// For kAssignArithmetic at `assign`, operands taken as emitted: whether
/// they name a temporary t and three distinct VALUEs (ASSIGN t, v;
/// op V(t), x).
bool fixed_assign_arithmetic_shape(const Instruction* assign, const Instruction* arithmetic);

/// For kTruthTest at `assign`: its EQ; null when the shape is not there.
const Instruction* truth_test_at(const Instruction* assign);
/// For kTruthJump at `assign`: the EQ at the GOTO's label; null when the
/// shape is not there. A label's target never changes once defined, so it
/// is looked up here; one not defined yet does not form the shape.
const Instruction* truth_jump_at(const Instruction* assign);

/// For kAssignArithmetic at `assign`: its arithmetic, whose first operand
/// is the VALUE of the ASSIGN's temporary; null when the shape is not there.
const Instruction* assign_arithmetic_at(const Instruction* assign);

/// For kTestedTruthValue at the conditional instruction `c`: its parts,
/// or nulls when the shape is not there. Both GOTOs' labels must be
/// defined, S at the second ASSIGN and E at the EQ right after it.
struct TestedTruthParts {
  const Instruction* set_jump = nullptr;          // GOTO S
  const Instruction* assign_otherwise = nullptr;  // ASSIGN t, K0
  const Instruction* end_jump = nullptr;          // GOTO E
  const Instruction* assign_set = nullptr;        // ASSIGN t, K1
  const Instruction* test = nullptr;              // EQ V(t), Z
};
TestedTruthParts tested_truth_value_at(const Instruction* c);

/// For kResultCopy at `assign`: its COPY, whose source is the VALUE of the
/// ASSIGN's temporary and whose target is neither that VALUE nor r; null
/// when the shape is not there.
const Instruction* result_copy_at(const Instruction* assign);

/// For kUpdate at `assign`: its arithmetic and COPY, or nulls.
struct UpdateParts {
  const Instruction* arithmetic = nullptr;
  const Instruction* copy = nullptr;
};
UpdateParts update_at(const Instruction* assign);

}  // namespace quib
