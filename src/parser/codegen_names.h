// Names in the program text: variables, arrays and built-in functions, and
// the VALUE that stands for each where it is used as an operand.
#pragma once

#include "parser/semantic_value.h"

namespace quib {

/// name → NAME: the SYMBOL, and for anything but a built-in function the
/// VALUE that stands for it. An array's name yields a VALUE of its own whose
/// owner is the array SYMBOL (so `split` can find the array), never null.
SemanticValue translate_name(const char* name);
/// lvalue → name: a built-in function's name is no value (AWKYAC21E).
void check_variable_use(const SemanticValue& name);
/// The SYMBOL of `name` made an array, for a subscript or `in`. A variable
/// that becomes an array keeps its VALUE for the instructions already
/// emitted, and its SYMBOL stops pointing at it.
Symbol* array_named(const char* name);
/// The variable of a for-in loop, which the loop reaches through its SYMBOL.
Symbol* loop_variable_named(const char* name);

}  // namespace quib
