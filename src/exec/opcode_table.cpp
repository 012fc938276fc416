#include "exec/opcode_table.h"

#include <algorithm>
#include <iterator>

#include "exec/opcodes.h"

namespace quib {
namespace {

constexpr uint8_t V = kOperandValue, S = kOperandSymbol, L = kOperandLabel, B = kOperandSlot,
                  N = kOperandNone;

// ORDER OPCODE TABLE: the rows in their defined order; start-up sorts them.
// HALT and NOP have no row: HALT is the cleared tail of every list and NOP
// is never produced.
// clang-format off
OpcodeRow table[] = {
    {ASSIGN, S, V},   {PUSH, V, N},    {POP, B, N},      {CALL, S, N},    {RESERVED, N, N},
    {ADD, V, V},      {SUB, V, V},     {DIV, V, V},      {MUL, V, V},     {BITAND, V, V},
    {CONCAT, V, V},   {ELEMENT, S, V}, {BITOR, V, V},    {BITXOR, V, V},  {MOD, V, V},
    {GOTO, L, L},     {MATCHOP, V, V}, {COPY, V, V},     {EQ, V, V},      {NE, V, V},
    {GE, V, V},       {LE, V, V},      {LT, V, V},       {GT, V, V},      {FIRSTKEY, S, S},
    {NEXTKEY, S, S},  {NEXT, N, N},    {MEMBER, V, S},   {EXIT, N, N},
};
// clang-format on
static_assert(sizeof table / sizeof table[0] == 29);

}  // namespace

void sort_opcode_table() {
  std::sort(std::begin(table), std::end(table),
            [](const OpcodeRow& a, const OpcodeRow& b) { return a.opcode < b.opcode; });
}

const OpcodeRow* find_opcode_row(uint16_t opcode) {
  const int16_t wanted = static_cast<int16_t>(opcode);
  const OpcodeRow* row =
      std::lower_bound(std::begin(table), std::end(table), wanted,
                       [](const OpcodeRow& r, int16_t op) { return r.opcode < op; });
  return row != std::end(table) && row->opcode == wanted ? row : nullptr;
}

}  // namespace quib
