// sub, gsub and match: the built-ins that use match positions.
#pragma once

namespace quib {

void builtin_sub();
void builtin_gsub();
void builtin_match();

}  // namespace quib
