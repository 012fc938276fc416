#include "builtins/builtins.h"

namespace quib {

// Placeholder until print lands.
void builtin_print() {}

}  // namespace quib
