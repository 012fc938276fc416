// The opcode numbers of the two-address machine. Several are token numbers
// of the scanner too (NEXT, EXIT, MATCHOP, BITAND, BITOR, BITXOR), and the
// comparison and assignment tokens carry their opcode as their value.
// ORDER OPCODES: the numbers are fixed; see exec/opcode_table for operand kinds.
#pragma once
#include <cstdint>

namespace quib {

enum Opcode : uint16_t {
  HALT = 0,      // end of the list: the run returns 0
  ASSIGN = 1,    // V(symbol op1) := op2
  PUSH = 2,      // push op1 (a VALUE or a stack marker)
  POP = 3,       // pop into binding slot op1
  CALL = 4,      // call the built-in of symbol op1
  RESERVED = 5,  // in the opcode table, never emitted, rejected when run
  ADD = 6,
  SUB = 7,
  DIV = 8,
  MUL = 9,
  MOD = 10,
  CONCAT = 11,
  ELEMENT = 12,  // push the element of array op1 at subscript op2
  GOTO = 13,     // op1: label name, op2: label number
  EQ = 15,
  NE = 16,
  GE = 17,
  LE = 18,
  LT = 19,
  GT = 20,
  COPY = 21,
  FIRSTKEY = 22,
  NEXTKEY = 23,
  NOP = 24,
  MEMBER = 25,
  NEXT = 276,
  EXIT = 279,
  MATCHOP = 287,
  BITAND = 292,
  BITOR = 293,
  BITXOR = 294,
};

/// The arithmetic group: op1 := op1 (op) op2.
inline bool is_arithmetic(uint16_t opcode) {
  switch (opcode) {
    case ADD:
    case SUB:
    case DIV:
    case MUL:
    case MOD:
    case BITAND:
    case BITOR:
    case BITXOR:
      return true;
    default:
      return false;
  }
}

/// The comparisons and the match: each sets the flag from its operands.
inline bool is_comparison_or_match(uint16_t opcode) {
  switch (opcode) {
    case EQ:
    case NE:
    case GE:
    case LE:
    case LT:
    case GT:
    case MATCHOP:
      return true;
    default:
      return false;
  }
}

/// The conditional group: each sets the flag, and the instruction after it
/// runs only when the flag is set.
inline bool is_conditional(uint16_t opcode) {
  return is_comparison_or_match(opcode) || opcode == FIRSTKEY || opcode == NEXTKEY ||
         opcode == MEMBER;
}

}  // namespace quib
