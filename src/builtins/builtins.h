// Bodies of the built-in functions. Each takes its arguments from the
// evaluation stack with builtin_pop (last argument first, then the
// argument marker) and leaves its result in the VALUE of "@@RV@@".
#pragma once

namespace quib {

void builtin_length();
void builtin_split();
void builtin_cos();
void builtin_exp();
void builtin_getline();
void builtin_index();
void builtin_int();
void builtin_log();
void builtin_sin();
void builtin_print();
void builtin_printf();
void builtin_substr();
void builtin_system();

}  // namespace quib
