// The arithmetic group: single-precision ADD, SUB, DIV and MUL, and MOD and
// the bitwise operations on 16-bit signed integers.
#include <cmath>
#include <cstdint>

#include "driver/exit.h"
#include "exec/opcodes.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "runtime/fast_paths.h"
#include "runtime/runtime.h"
#include "runtime/value.h"

namespace quib {
namespace {

// Truncates toward zero and keeps the low 16 bits, read as signed. fmod
// keeps the reduction exact for numbers far outside the integer range,
// where a plain conversion would be undefined.
int16_t to_int16(float x) {
  // Within 32 bits the conversion itself truncates, and the low 16 bits of
  // the result are those that the reduction keeps.
  if (kFastPaths && x > -2147483648.0f && x < 2147483648.0f)
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(x)));
  if (!std::isfinite(x)) return 0;
  const double low = std::fmod(std::trunc(static_cast<double>(x)), 65536.0);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(low)));
}

[[noreturn]] void division_by_zero() { fatal_error(kMsgDivisionByZero); }

}  // namespace

bool divides_by_zero(uint16_t opcode, float y) {
  return (opcode == DIV && y == 0) || (opcode == MOD && to_int16(y) == 0);
}

float arithmetic_result(uint16_t opcode, float x, float y) {
  switch (opcode) {
    case ADD:
      return x + y;
    case SUB:
      return x - y;
    case MUL:
      return x * y;
    case DIV:
      if (y == 0) division_by_zero();
      return x / y;
    default:
      break;
  }
  const int16_t i = to_int16(x), j = to_int16(y);
  switch (opcode) {
    case MOD:
      if (j == 0) division_by_zero();
      return static_cast<float>(i % j);  // C++ keeps the sign of the dividend
    case BITAND:
      return static_cast<int16_t>(i & j);
    case BITOR:
      return static_cast<int16_t>(i | j);
    default:
      return static_cast<int16_t>(i ^ j);  // BITXOR
  }
}

void exec_arithmetic(Instruction* in) {
  Value* a = value_operand(in->op1);
  Value* b = value_operand(in->op2);
  // A value never assigned counts as 0, and keeps that text afterwards:
  // the operands themselves change, b included.
  if (!has_text(a)) set_number(a, 0);
  if (!has_text(b)) set_number(b, 0);
  if (!value_looks_numeric(a) || !value_looks_numeric(b)) {
    assign_value(a, zero_value);
    return;
  }
  set_number(a, arithmetic_result(in->opcode, a->number, b->number));
}

}  // namespace quib
