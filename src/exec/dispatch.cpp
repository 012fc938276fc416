// The dispatch loop. Each step decodes nothing itself: it binds the
// operands, runs the handler and restores the operands; conditional cases
// then skip the following instruction when the flag stayed 0. What was
// planned for an instruction (plan/steps.h) spares the alias test, and
// `v op= x` runs as one step.
#include <array>
#include <cstdio>

#include "builtins/builtin_table.h"
#include "driver/exit.h"
#include "exec/append_step.h"
#include "exec/arithmetic_tested.h"
#include "exec/binding.h"
#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/jumps.h"
#include "exec/lent_call_result.h"
#include "exec/lent_length.h"
#include "exec/opcodes.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "exec/print_step.h"
#include "exec/range_step.h"
#include "exec/tested_comparison.h"
#include "exec/tested_truth_step.h"
#include "plan/steps.h"

namespace quib {
namespace {

using Handler = void (*)(Instruction*);

// The loop never steps past a list's closing HALT.
inline Instruction* next_of(const Instruction* in) { return next_instruction(in); }

// The instruction after a conditional one runs only when the flag is set.
// Stepping over the closing HALT would leave the list, so a list that ends
// right after a false condition ends there.
template <Handler handler>
inline Instruction* run_conditional(Instruction* in) {
  condition_flag = 0;
  run_bound<handler>(in);
  Instruction* following = next_of(in);
  return condition_flag == 0 && following->next ? next_of(following) : following;
}

void exec_push(Instruction* in) { push_entry(in->op1.raw); }

void exec_pop(Instruction* in) { binding_slots[in->op1.raw] = static_cast<Ref>(pop_entry()); }

// Reported on standard output and ended without the orderly shut-down,
// but with a failure status.
[[noreturn]] void reject_opcode(uint16_t opcode) {
  std::printf(kMsgInvalidOpcode, opcode);
  end_without_shutdown(kExitFailure);
}

// A lone conditional instruction whose operands name no alias.
template <Handler handler>
inline Instruction* run_unbound_conditional(Instruction* in) {
  condition_flag = 0;
  handler(in);
  Instruction* following = next_of(in);
  return condition_flag == 0 && following->next ? next_of(following) : following;
}

// After a conditional instruction: the one that follows it, or the one
// after that when the flag stayed 0, as in run_conditional.
inline Instruction* skip_unless_flag(Instruction* in) {
  Instruction* following = next_of(in);
  return condition_flag == 0 && following->next ? next_of(following) : following;
}

inline uint8_t planned_step(const Instruction* in) {
  return planned_steps[reinterpret_cast<const uint8_t*>(in) - heap_base];
}

// Steps that run wholly in a function of their own share one dispatch
// site, which keeps run_list small enough for the hot steps to inline.
using OutOfLineStep = Instruction* (*)(Instruction*);
constexpr auto kOutOfLineSteps = [] {
  std::array<OutOfLineStep, kLastStep + 1> steps{};
  steps[kStepFirstKey] = run_unbound_conditional<exec_first_key>;
  steps[kStepNextKey] = run_unbound_conditional<exec_next_key>;
  steps[kStepMember] = run_unbound_conditional<exec_member>;
  steps[kStepArithmeticTested] = exec_arithmetic_tested;
  steps[kStepArithmeticGiven] = exec_arithmetic_given;
  return steps;
}();

}  // namespace

void exec_call(Instruction* in) {
  const BuiltinEntry* row = builtin_of(symbol_operand(in->op1));
  if (!row) [[unlikely]]
    fatal_error(kMsgInvalidCall);
  row->body();
}

int run_list(Instruction* head) {
  // Each step ends by jumping straight to the next one's code, so every
  // step has a dispatch jump of its own, which the processor predicts from
  // what followed that step before. In the order of enum Step.
  static const void* const kSteps[] = {&&plain,
                                       &&go_to,
                                       &&nop,
                                       &&assign,
                                       &&copy,
                                       &&push,
                                       &&pop,
                                       &&call,
                                       &&element,
                                       &&concat,
                                       &&arithmetic,
                                       &&equal,
                                       &&not_equal,
                                       &&ordered,
                                       &&match,
                                       &&out_of_line,
                                       &&out_of_line,
                                       &&out_of_line,
                                       &&element_pop,
                                       &&element_pop_push,
                                       &&element_pop_push_call,
                                       &&element_pop_match,
                                       &&truth_test,
                                       &&truth_jump,
                                       &&truth_held,
                                       &&update,
                                       &&bound_update,
                                       &&range_read,
                                       &&range_start_test,
                                       &&append,
                                       &&element_first_argument,
                                       &&element_first_argument,
                                       &&equal_tested,
                                       &&not_equal_tested,
                                       &&ordered_tested,
                                       &&match_tested,
                                       &&element_pop_match_tested,
                                       &&assign_arithmetic,
                                       &&assign_temporary,
                                       &&result_copy,
                                       &&print_statement,
                                       &&lent_length,
                                       &&lent_length,
                                       &&lent_length,
                                       &&lent_length,
                                       &&lent_length,
                                       &&lent_length,
                                       &&lent_call_result,
                                       &&lent_call_result,
                                       &&lent_call_result,
                                       &&lent_call_result,
                                       &&lent_call_result,
                                       &&element_pop_match,
                                       &&lent_length,
                                       &&lent_length,
                                       &&lent_length,
                                       &&lent_length,
                                       &&range_read,
                                       &&out_of_line,
                                       &&out_of_line,
                                       &&list_end};
  static_assert(sizeof kSteps / sizeof kSteps[0] == kLastStep + 1);
  Instruction* in = head;
#define DISPATCH()                  \
  do {                              \
    current_instruction = in;       \
    goto* kSteps[planned_step(in)]; \
  } while (0)
#define NEXT()        \
  do {                \
    in = next_of(in); \
    DISPATCH();       \
  } while (0)
  DISPATCH();
  // clang-format off
go_to:       in = jump_target(in); DISPATCH();
nop:         NEXT();
assign:      exec_assign(in); NEXT();
copy:        exec_copy(in); NEXT();
push:        exec_push(in); NEXT();
pop:         exec_pop(in); NEXT();
call:        exec_call(in); NEXT();
element:     exec_element(in); NEXT();
concat:      exec_concat(in); NEXT();
arithmetic:  exec_arithmetic(in); NEXT();
equal:       in = run_unbound_conditional<exec_equal>(in); DISPATCH();
not_equal:   in = run_unbound_conditional<exec_not_equal>(in); DISPATCH();
ordered:     in = run_unbound_conditional<exec_ordered>(in); DISPATCH();
match:       in = run_unbound_conditional<exec_match>(in); DISPATCH();
element_pop:
  exec_element(in);
  in = next_of(in);
  exec_pop(in);
  NEXT();
element_pop_push:
  // The pop and the push leave the stack as the element's push did, so
  // only that push can fail.
  exec_element(in);
  in = next_of(in);
  binding_slots[in->op1.raw] = static_cast<Ref>(eval_stack[eval_depth - 1]);
  in = next_of(in);
  NEXT();
element_pop_push_call:
  in = exec_element_call(in);
  DISPATCH();
element_pop_match:
element_pop_match_tested:
  // One copy of the match serves the three steps.
  {
    const uint8_t step = planned_step(in);
    in = exec_element_match(in);
    if (step == kStepElementPopMatchTested) goto truth_value_test;
    if (step == kStepElementPopMatchGiven) goto given_truth;
    in = skip_unless_flag(in);
  }
  DISPATCH();
truth_test:  in = exec_truth_test(in); DISPATCH();
truth_jump:  in = exec_truth_jump(in); DISPATCH();
truth_held:  in = exec_truth_held(in); DISPATCH();
update:      exec_update(in); in = next_of(next_of(in)); NEXT();
bound_update: exec_bound_update(in); in = next_of(next_of(in)); NEXT();
equal_tested:     in = exec_equal_tested(in); DISPATCH();
not_equal_tested: condition_flag = 0; exec_not_equal(in); goto truth_value_test;
ordered_tested:   condition_flag = 0; exec_ordered(in); goto truth_value_test;
match_tested:     condition_flag = 0; exec_match(in); goto truth_value_test;
truth_value_test: in = exec_truth_value_test(in); DISPATCH();
given_truth:      in = exec_given_truth(in); DISPATCH();
assign_arithmetic: exec_assign_arithmetic(in); in = next_of(in); NEXT();
assign_temporary: exec_assign_temporary(in); NEXT();
result_copy: in = exec_result_copy(in); NEXT();
print_statement: in = exec_print_statement(in); DISPATCH();
range_read:  in = exec_range_read(in); DISPATCH();
lent_length: in = exec_lent_length(in); DISPATCH();
lent_call_result: in = exec_lent_call_result(in); DISPATCH();
element_first_argument: in = exec_element_first_argument(in); DISPATCH();
range_start_test: in = exec_range_start_test(in); DISPATCH();
append:      in = exec_append(in); DISPATCH();
list_end:
  // A closing HALT may still be rewritten after the plan: then the opcode decides.
  if (in->opcode == HALT) return 0;
  goto plain;
out_of_line: in = kOutOfLineSteps[planned_step(in)](in); DISPATCH();
plain:
  switch (in->opcode) {
    case HALT:
    case NEXT:     return 0;
    case EXIT:     return 1;
    case GOTO:     in = jump_target(in); DISPATCH();
    case NOP:      break;
    case ASSIGN:   run_bound<exec_assign>(in); break;
    case COPY:     run_bound<exec_copy>(in); break;
    case PUSH:     run_bound<exec_push>(in); break;
    case POP:      run_bound<exec_pop>(in); break;
    case CALL:     run_bound<exec_call>(in); break;
    case ELEMENT:  run_bound<exec_element>(in); break;
    case CONCAT:   run_bound<exec_concat>(in); break;
    case ADD:
    case SUB:
    case DIV:
    case MUL:
    case MOD:
    case BITAND:
    case BITOR:
    case BITXOR:   run_bound<exec_arithmetic>(in); break;
    case EQ:       in = run_conditional<exec_equal>(in); DISPATCH();
    case NE:       in = run_conditional<exec_not_equal>(in); DISPATCH();
    case GE:
    case LE:
    case LT:
    case GT:       in = run_conditional<exec_ordered>(in); DISPATCH();
    case MATCHOP:  in = run_conditional<exec_match>(in); DISPATCH();
    case FIRSTKEY: in = run_conditional<exec_first_key>(in); DISPATCH();
    case NEXTKEY:  in = run_conditional<exec_next_key>(in); DISPATCH();
    case MEMBER:   in = run_conditional<exec_member>(in); DISPATCH();
    default:       reject_opcode(in->opcode);  // RESERVED, 14 and every unknown number
  }
  NEXT();
  // clang-format on
#undef NEXT
#undef DISPATCH
}

}  // namespace quib
