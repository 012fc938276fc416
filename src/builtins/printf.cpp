#include "builtins/builtins.h"

namespace quib {

// Placeholder until printf lands.
void builtin_printf() {}

}  // namespace quib
