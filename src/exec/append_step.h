// `v = v x`, a text appended to a variable, as one step.
#pragma once

#include "runtime/layout.h"

namespace quib {

/// Whether `assign` starts what the translator lays down for `v = v x`:
///   ASSIGN t, v   CONCAT V(t), x   COPY v, V(t)
/// (the concatenation into a new temporary t, then the assignment), with
/// v the same operand in the ASSIGN and the COPY. v and x may name aliases.
bool is_append(const Instruction* assign);
/// Runs the three instructions with the effects they have one by one: the
/// same heap requests in the same order, the same texts, numbers and marks
/// in t and v. Returns the instruction after the COPY.
Instruction* exec_append(Instruction* assign);

}  // namespace quib
