#include "builtins/builtins.h"

namespace quib {

// Placeholders until the built-ins land.
void builtin_length() {}
void builtin_split() {}
void builtin_cos() {}
void builtin_exp() {}
void builtin_getline() {}
void builtin_index() {}
void builtin_int() {}
void builtin_log() {}
void builtin_sin() {}
void builtin_substr() {}
void builtin_system() {}

}  // namespace quib
