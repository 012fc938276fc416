// The comparisons and MATCHOP. Each reports through the condition flag,
// which the loop cleared before the handler ran.
#include <cstring>

#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/opcodes.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "regex/regex.h"
#include "runtime/value.h"

namespace quib {
namespace {

bool both_numeric(const Value* a, const Value* b) {
  return value_looks_numeric(a) && value_looks_numeric(b);
}

// Numbers when both texts look numeric, otherwise the texts byte for byte.
bool values_equal(const Value* a, const Value* b) {
  if (both_numeric(a, b)) return a->number == b->number;
  return std::strcmp(text_of(a), text_of(b)) == 0;
}

}  // namespace

void exec_equal(Instruction* in) {
  condition_flag = values_equal(value_operand(in->op1), value_operand(in->op2));
}

void exec_not_equal(Instruction* in) {
  condition_flag = !values_equal(value_operand(in->op1), value_operand(in->op2));
}

void exec_ordered(Instruction* in) {
  const Value* a = value_operand(in->op1);
  const Value* b = value_operand(in->op2);
  // Texts are never ordered: a relation between them is simply false.
  if (!both_numeric(a, b)) {
    condition_flag = 0;
    return;
  }
  const float x = a->number, y = b->number;
  switch (in->opcode) {
    case GE:
      condition_flag = x >= y;
      break;
    case LE:
      condition_flag = x <= y;
      break;
    case LT:
      condition_flag = x < y;
      break;
    default:
      condition_flag = x > y;
      break;  // GT
  }
}

void exec_match(Instruction* in) { exec_match_subject(value_operand(in->op1), in); }

void exec_match_subject(const Value* subject, Instruction* in) {
  const Value* pattern = value_operand(in->op2);
  condition_flag = search_regex(text_of(subject), text_of(pattern)) != 0;
}

}  // namespace quib
