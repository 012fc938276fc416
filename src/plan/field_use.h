// Which fields' numbers a program can ever read. A field's element keeps
// the number of the last numeric text it held, even through records where
// the program never looked at it, so after every record the numbers of the
// fields the program skipped are read from the record. A field that no
// instruction can reach never shows that number: finding those fields
// before the first record spares the work.
#pragma once

#include "runtime/layout.h"

namespace quib {

/// Looks through the instruction lists (null ones are skipped) and tells
/// the field array which fields' numbers the program can observe: those
/// named by a constant subscript, or all of them when any field is named
/// by a computed one.
void find_observed_fields(const Instruction* const* lists, int count);

}  // namespace quib
