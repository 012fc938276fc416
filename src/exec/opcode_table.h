// The opcode table: the operand kinds of every opcode that may be emitted.
#pragma once
#include <cstdint>

namespace quib {

enum OperandKind : uint8_t {
  kOperandValue = 1,
  kOperandSymbol = 2,
  kOperandLabel = 3,
  kOperandSlot = 4,
  kOperandNone = 100,
};

struct OpcodeRow {
  int16_t opcode;
  uint8_t kind1;
  uint8_t kind2;
};

/// Sorts the table by opcode (as signed 16-bit numbers); start-up.
void sort_opcode_table();
/// The row of `opcode`, found by binary search, or null.
const OpcodeRow* find_opcode_row(uint16_t opcode);

}  // namespace quib
