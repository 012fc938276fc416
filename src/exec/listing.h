// A readable listing of an instruction list, one line per instruction, so
// tests can compare a translation with what they expect line by line.
#pragma once
#include <string>

#include "runtime/layout.h"

namespace quib {

/// The name of an opcode ("ASSIGN", "GOTO", ...), or null for a number that
/// names no opcode.
const char* opcode_name(uint16_t opcode);

/// Lists the instructions from `head` up to and including the closing HALT.
/// Operands are written as the opcode table says: V(name) for a variable's
/// or temporary's VALUE, alias k, zero_value, one_value, "text" for a
/// constant, a SYMBOL by its name, a label as "RLS" 0, a binding slot as
/// slot k; PUSH of a stack marker reads PUSH marker or PUSH redirect.
std::string list_instructions(const Instruction* head);

/// The same, each line followed by what was planned for its instruction
/// (after plan_steps and find_observed_fields): " | " and the step the
/// dispatch loop takes there ("plain", "update", "element+pop+match", ...),
/// and for an ELEMENT that names a field by a constant, " | $n" with what
/// the field analysis noted: "number" (its number is read) or "text" (it
/// is only ever read as a text), and "lent" when its text may be read
/// where it lies.
std::string list_planned_instructions(const Instruction* head);

}  // namespace quib
