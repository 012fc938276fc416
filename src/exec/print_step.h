// The step of a print statement to standard output of one field, named
// by a constant, that the field analysis lets print read where it lies:
//   PUSH marker   ELEMENT $$$$, k   POP slot s   PUSH alias s   CALL print
// (`print`, `print $0`, `print $3`). A field text that cannot be a number
// goes from the record buffer to the output at once; nothing is pushed.
#pragma once

#include "runtime/layout.h"

namespace quib {

/// The number of instructions after the PUSH marker `push` up to and
/// including the CALL when they form that shape, none of them naming an
/// alias (but the PUSH of the field's slot) and no jump landing after the
/// marker; 0 otherwise.
int print_statement_length(const Instruction* push);

/// Runs the statement that starts at the marker `push`, as its
/// instructions would run one by one; returns the instruction after the
/// CALL.
Instruction* exec_print_statement(Instruction* push);

}  // namespace quib
