// The field array "$$$$" as the array layer reaches it. Its 100 elements
// are found by field number rather than by a key search, and a field's text
// may still wait in the record buffer until the program reaches the field.
// The record layer (records/fields.cpp) keeps both; only what an element
// lookup needs of it is declared here, so that the arrays do not depend on
// the record layer above them.
#pragma once

#include "runtime/layout.h"

namespace quib {

/// The element of field n (0..99) when `subscript` names it, else null.
Assoc* field_element_for(const Value* subscript);
/// The cell of field n, reached, when `subscript` is a number whose text is
/// due and that is a whole number n from 0 to 99; else null.
Value* counted_field_cell(const Value* subscript);
/// The program reaches field element n (0..99): its text is stored if it
/// still waits, and the element may hold a text from now on.
void reach_field(int n);

}  // namespace quib
