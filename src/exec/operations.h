// The handlers of the value-level instructions. Each reads its operands
// from the instruction after operand binding, so an operand may be an
// array element reached through an alias.
#pragma once
#include "runtime/layout.h"

namespace quib {

/// Gives `target` the text and number of `source`; a source without text
/// leaves the target without text and with its old number. The target's
/// owner is kept.
void assign_value(Value* target, const Value* source);

void exec_assign(Instruction* in);  // V(symbol op1) := op2
void exec_copy(Instruction* in);    // op1 := op2
void exec_concat(Instruction* in);  // op1 := op1 text, op2 text

// ADD SUB DIV MUL MOD BITAND BITOR BITXOR: op1 := op1 (op) op2.
void exec_arithmetic(Instruction* in);
/// x (op) y for one of those opcodes; "division by zero" ends the run.
float arithmetic_result(uint16_t opcode, float x, float y);
/// Whether arithmetic_result(opcode, x, y) would end the run so.
bool divides_by_zero(uint16_t opcode, float y);

/// `v op= x` as translated: ASSIGN t, v at `assign`, then the arithmetic
/// on t and COPY v, t after it; the three handlers' effects, with the
/// current instruction left at the COPY.
void exec_update(Instruction* assign);
/// exec_update where operands may name aliases, each bound as when its own
/// instruction runs.
void exec_bound_update(Instruction* assign);

/// exec_assign for an ASSIGN into a temporary that names no alias.
void exec_assign_temporary(Instruction* assign);
/// ASSIGN t, r then COPY v, V(t) as one step (kStepResultCopy); returns
/// the COPY.
Instruction* exec_result_copy(Instruction* assign);

/// ASSIGN t, v at `assign`, then arithmetic on t: the two handlers'
/// effects, with the current instruction left at the arithmetic.
void exec_assign_arithmetic(Instruction* assign);

/// ASSIGN t, C at `assign`, then EQ V(t), Z and a GOTO: the three
/// instructions' effects; returns the instruction they lead to.
Instruction* exec_truth_test(Instruction* assign);
/// ASSIGN t, C at `assign`, then a GOTO to EQ V(t), Z and its GOTO.
Instruction* exec_truth_jump(Instruction* assign);
/// The same truth test where C is the constant 1 and Z the constant 0:
/// the ASSIGN's effects, then the instruction after the GOTO.
Instruction* exec_truth_held(Instruction* assign);

// The comparisons set the condition flag when the relation holds.
void exec_equal(Instruction* in);
void exec_not_equal(Instruction* in);
void exec_ordered(Instruction* in);  // GE LE LT GT: numbers only
void exec_match(Instruction* in);    // MATCHOP
/// MATCHOP `in` with `subject` standing for its first operand.
void exec_match_subject(const Value* subject, Instruction* in);
/// ELEMENT at `element`, POP into slot k, then MATCHOP alias k, R: the
/// three instructions' effects, the flag set as the MATCHOP leaves it;
/// returns the MATCHOP.
Instruction* exec_element_match(Instruction* element);

/// A comparison or MATCHOP at `c` that has just set the flag, then the
/// truth value it leaves and that value's test (plan/shapes.h,
/// kTestedTruthValue): the effects of those six instructions; returns the
/// instruction they lead to.
Instruction* exec_truth_value_test(Instruction* c);

void exec_element(Instruction* in);  // push the element of array op1 at op2
/// ELEMENT at `element`, POP into slot k, PUSH alias k, then CALL of a
/// built-in: the four instructions' effects; returns the one after the
/// CALL. A field whose text its built-in may read where it lies is lent.
Instruction* exec_element_call(Instruction* element);
/// ELEMENT at `element`, POP into slot k, PUSH alias k, one or two PUSHes
/// of VALUEs (as its planned step says), then CALL of a built-in whose
/// first argument that element is: the instructions' effects; returns the
/// one after the CALL. A field that may be read where it lies is handed to
/// the built-in's body for a lent first argument (exec/fused_calls.cpp).
Instruction* exec_element_first_argument(Instruction* element);
/// The same instructions one by one, `later` PUSHes after the field's,
/// the field stored by its ELEMENT.
Instruction* run_first_argument_by_steps(Instruction* element, int later);
/// CALL: runs the built-in that op1 names.
void exec_call(Instruction* in);
void exec_first_key(Instruction* in);  // flag 1: the array has no element
void exec_next_key(Instruction* in);   // flag 1: no further element
void exec_member(Instruction* in);     // flag 1: the key is absent

}  // namespace quib
