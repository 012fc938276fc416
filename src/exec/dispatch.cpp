// The dispatch loop. Each case decodes nothing itself: it binds the
// operands, runs the handler and restores the operands; conditional cases
// then skip the following instruction when the flag stayed 0. What was
// planned for an instruction (exec/steps.h) spares the alias test, and
// `v op= x` runs as one step.
#include <cstdio>

#include "builtins/builtin_table.h"
#include "driver/exit.h"
#include "exec/binding.h"
#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/jumps.h"
#include "exec/opcodes.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "exec/steps.h"

namespace quib {
namespace {

using Handler = void (*)(Instruction*);

// Only a list's closing HALT has no next instruction, and the loop never
// steps past one: no test for 0.
inline Instruction* next_of(const Instruction* in) {
  return reinterpret_cast<Instruction*>(heap_base + in->next);
}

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

void exec_call(Instruction* in) {
  const Symbol* function = symbol_operand(in->op1);
  if (!function || function->kind != kKindFunction || function->target >= kBuiltinCount)
      [[unlikely]]
    fatal_error(kMsgInvalidCall);
  builtin_table[function->target].body();
}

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

inline uint8_t planned_step(const Instruction* in) {
  return planned_steps[reinterpret_cast<const uint8_t*>(in) - heap_base];
}

}  // namespace

int run_list(Instruction* head) {
  Instruction* in = head;
  for (;;) {
    current_instruction = in;
    // clang-format off
    switch (planned_step(in)) {
      case kStepGoto:       in = jump_target(in); continue;
      case kStepNop:        break;
      case kStepAssign:     exec_assign(in); break;
      case kStepCopy:       exec_copy(in); break;
      case kStepPush:       exec_push(in); break;
      case kStepPop:        exec_pop(in); break;
      case kStepCall:       exec_call(in); break;
      case kStepElement:    exec_element(in); break;
      case kStepConcat:     exec_concat(in); break;
      case kStepArithmetic: exec_arithmetic(in); break;
      case kStepEqual:      in = run_unbound_conditional<exec_equal>(in); continue;
      case kStepNotEqual:   in = run_unbound_conditional<exec_not_equal>(in); continue;
      case kStepOrdered:    in = run_unbound_conditional<exec_ordered>(in); continue;
      case kStepMatch:      in = run_unbound_conditional<exec_match>(in); continue;
      case kStepFirstKey:   in = run_unbound_conditional<exec_first_key>(in); continue;
      case kStepNextKey:    in = run_unbound_conditional<exec_next_key>(in); continue;
      case kStepMember:     in = run_unbound_conditional<exec_member>(in); continue;
      case kStepElementPop:
        exec_element(in);
        in = next_of(in);
        exec_pop(in);
        break;
      case kStepElementPopPush:
        // The pop and the push leave the stack as the element's push did,
        // so only that push can fail.
        exec_element(in);
        in = next_of(in);
        binding_slots[in->op1.raw] = static_cast<Ref>(eval_stack[eval_depth - 1]);
        in = next_of(in);
        break;
      case kStepTruthTest:
        in = exec_truth_test(in);
        continue;
      case kStepAssignArithmeticCopy:
        exec_update(in);
        in = next_of(next_of(in));
        break;
      case kStepBoundAssignArithmeticCopy:
        exec_bound_update(in);
        in = next_of(next_of(in));
        break;
      default:
        switch (in->opcode) {
          case HALT:
          case NEXT:     return 0;
          case EXIT:     return 1;
          case GOTO:     in = jump_target(in); continue;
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
          case EQ:       in = run_conditional<exec_equal>(in); continue;
          case NE:       in = run_conditional<exec_not_equal>(in); continue;
          case GE:
          case LE:
          case LT:
          case GT:       in = run_conditional<exec_ordered>(in); continue;
          case MATCHOP:  in = run_conditional<exec_match>(in); continue;
          case FIRSTKEY: in = run_conditional<exec_first_key>(in); continue;
          case NEXTKEY:  in = run_conditional<exec_next_key>(in); continue;
          case MEMBER:   in = run_conditional<exec_member>(in); continue;
          default:       reject_opcode(in->opcode);  // RESERVED, 14 and every unknown number
        }
    }
    // clang-format on
    in = next_of(in);
  }
}

}  // namespace quib
