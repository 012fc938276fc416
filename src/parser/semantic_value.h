// The value that every symbol on the parse stack carries. The generated
// parser copies these with memcpy, so the record stays plain data.
#pragma once

#include "runtime/layout.h"

namespace quib {

struct SemanticValue {
  const char* text;  // a token's text, kept until the end of the translation
  Value* value;      // expressions: the VALUE that holds the result at run time
  Symbol* symbol;    // name: its SYMBOL; optional_in: the array, or null
  int number;        // label numbers and assignment operations
};

}  // namespace quib
