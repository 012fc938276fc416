// Bodies of the built-in functions. Each takes its arguments from the
// evaluation stack with builtin_pop (last argument first, then the
// argument marker) and leaves its result in the VALUE of "@@RV@@".
#pragma once
#include <cstddef>

#include "runtime/layout.h"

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

// index and substr with their first argument lent where it lies (see
// LentFirstBody, builtins/builtin_table.h).
bool lent_index(const char* text, size_t length, const Value* const* later, int count);
bool lent_substr(const char* text, size_t length, const Value* const* later, int count);
bool lent_split(const char* text, size_t length, const Value* const* later, int count);

}  // namespace quib
