// The given steps' plan and tail (exec/tested_truth_step.h).
#include "exec/tested_truth_step.h"

#include <unordered_map>
#include <vector>

#include "exec/due_number_steps.h"
#include "exec/executor.h"
#include "exec/jumps.h"
#include "exec/labels.h"
#include "exec/opcodes.h"
#include "exec/operations.h"
#include "exec/truth_arms.h"
#include "plan/shapes.h"
#include "plan/steps.h"
#include "plan/tables.h"
#include "runtime/fast_paths.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {
namespace {

// The conditional instructions planned with a given step.
std::vector<Ref> given_conditionals;

const Instruction* next_of(const Instruction* in) { return deref<Instruction>(in->next); }

const Instruction* jump_target_while_planned(const Instruction* jump) {
  if (jump->opcode != GOTO || !jump->next) return nullptr;
  return defined_label_of(jump);
}

// The instruction before each one in its list (none for a list's head),
// and the GOTOs that lead to each.
struct Flow {
  std::unordered_map<const Instruction*, const Instruction*> before;
  std::unordered_multimap<const Instruction*, const Instruction*> jumps_to;
};

Flow flow_of(const Instruction* const* lists, size_t count) {
  Flow flow;
  for (size_t k = 0; k < count; ++k) {
    const Instruction* previous = nullptr;
    for (const Instruction* in = lists[k]; in; in = next_of(in)) {
      flow.before[in] = previous;
      if (const Instruction* target = jump_target_while_planned(in))
        flow.jumps_to.emplace(target, in);
      previous = in;
      if (in->opcode == HALT) break;
    }
  }
  return flow;
}

bool names(const Instruction* in, Ref symbol, Ref value) {
  return in->op1.ref == symbol || in->op1.ref == value || in->op2.ref == symbol ||
         in->op2.ref == value;
}

// Whether the temporary (SYMBOL `symbol`, VALUE `value`) is named only by
// ASSIGNs of the constants 1 and 0 and by tests EQ V(t), 0 that run only
// right after such an ASSIGN (any operand's bits that match, a label's
// too, count as naming it): each test's list predecessor is one, or a GOTO
// (which never falls through), and so is the predecessor of each GOTO that
// leads to it, none of them right after a conditional instruction, which
// could pass over it.
bool read_by_tests_alone(const Flow& flow, const Instruction* const* lists, size_t count,
                         Ref symbol, Ref value) {
  const auto before = [&](const Instruction* in) -> const Instruction* {
    const auto found = flow.before.find(in);
    return found == flow.before.end() ? nullptr : found->second;
  };
  const auto gives_truth = [&](const Instruction* in) {
    return in && in->opcode == ASSIGN && in->op1.ref == symbol &&
           (in->op2.ref == ref_of(one_value) || in->op2.ref == ref_of(zero_value));
  };
  // `in` always runs when its predecessor has.
  const auto follows = [&](const Instruction* in) {
    const Instruction* previous = before(in);
    return !previous || !is_conditional(previous->opcode);
  };
  for (size_t k = 0; k < count; ++k) {
    for (const Instruction* in = lists[k]; in; in = next_of(in)) {
      if (!names(in, symbol, value)) {
        if (in->opcode == HALT) break;
        continue;
      }
      if (gives_truth(in)) continue;
      if (in->opcode != EQ || in->op1.ref != value || in->op2.ref != ref_of(zero_value))
        return false;
      const Instruction* previous = before(in);
      if (!previous || !(gives_truth(previous) || previous->opcode == GOTO) || !follows(previous))
        return false;
      const auto [first, last] = flow.jumps_to.equal_range(in);
      for (auto it = first; it != last; ++it) {
        const Instruction* assign = before(it->second);
        if (!gives_truth(assign) || !follows(assign)) return false;
      }
    }
  }
  return true;
}

}  // namespace

void plan_tested_truths(const Instruction* const* lists, size_t count) {
  for (Ref r : given_conditionals) given_truth_settled[r] = 0;
  given_conditionals.clear();
  plan_truth_arms(lists, count);
  if (!kFastPaths) return;
  const Flow flow = flow_of(lists, count);
  std::unordered_map<Ref, bool> alone;  // by the temporary's SYMBOL
  for (size_t k = 0; k < count; ++k) {
    for (const Instruction* in = lists[k]; in && in->opcode != HALT; in = next_of(in)) {
      uint8_t& step = planned_steps[ref_of(in)];
      if (step != kStepElementPopMatchTested && step != kStepArithmeticTested) continue;
      const Instruction* c =
          step == kStepArithmeticTested ? next_of(next_of(in)) : element_pop_at(in).reader;
      const TestedTruthParts truth = tested_truth_value_at(c);
      if (!truth.test) continue;
      const Ref symbol = truth.assign_set->op1.ref;
      auto found = alone.find(symbol);
      if (found == alone.end())
        found = alone
                    .emplace(symbol, read_by_tests_alone(flow, lists, count, symbol,
                                                         deref<Symbol>(symbol)->target))
                    .first;
      if (!found->second) continue;
      step = step == kStepArithmeticTested ? kStepArithmeticGiven : kStepElementPopMatchGiven;
      given_conditionals.push_back(ref_of(c));
    }
  }
}

// exec_truth_value_test without the stores: until t's block is found to
// hold the arm's truth value in place, it runs whole (its ASSIGN makes
// the heap request the block may need); from then on, only the test's
// outcome is worked out.
[[gnu::noinline]] Instruction* exec_given_truth(Instruction* c) {
  uint8_t* const base = heap_base;
  uint8_t& settled = given_truth_settled[static_cast<Ref>(reinterpret_cast<uint8_t*>(c) - base)];
  if (!kFastPaths || !settled || jump_limit) [[unlikely]] {
    // The ASSIGN the step makes: in place, or by its handler.
    Instruction* set_jump = next_instruction(c);
    Instruction* otherwise = next_instruction(set_jump);
    const Instruction* assign =
        condition_flag ? next_instruction(next_instruction(otherwise)) : otherwise;
    const Value* constant = deref<Value>(assign->op2.ref);
    const Value* t = deref<Value>(deref<Symbol>(assign->op1.ref)->target);
    const bool in_place =
        holds_due_number(constant) && t->text && fits_in_place(t->text, due_text_length(constant));
    Instruction* next = exec_truth_value_test(c);
    // The settled step reads c's arms from the plan.
    if (in_place && truth_arms[reinterpret_cast<uint8_t*>(c) - base].jump) settled = 1;
    return next;
  }
  const TruthArms& arms = truth_arms[reinterpret_cast<uint8_t*>(c) - base];
  const Ref constant = condition_flag ? arms.constant[1] : arms.constant[0];
  return after_truth_test(base, base + constant == reinterpret_cast<uint8_t*>(zero_value),
                          reinterpret_cast<Instruction*>(base + arms.jump));
}

}  // namespace quib
