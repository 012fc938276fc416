#include "exec/opcode_table.h"

namespace quib {

// Placeholders until the opcode table lands.
void sort_opcode_table() {}
const OpcodeRow* find_opcode_row(uint16_t) { return nullptr; }

}  // namespace quib
