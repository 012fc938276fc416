#include "regex/substitute.h"

namespace quib {

// Placeholders until sub, gsub and match land.
void builtin_sub() {}
void builtin_gsub() {}
void builtin_match() {}

}  // namespace quib
