/*
 * Binds the name of each built-in to its body, argument limits and usage flags, and finds a row by
 * name. Columns are positional, so a value's place in its row decides which BuiltinEntry member it
 * sets. Rows and kBuiltinCount must change together: a row too few would still compile, leaving a
 * zero-filled entry whose null name find_builtin would hand to strcmp.
 */
#include "builtins/builtin_table.h"

#include <cstring>

#include "builtins/builtins.h"
#include "regex/substitute.h"

namespace quib {

namespace {
// Equals -1, which no real argument count can match.
constexpr int8_t kUnchecked = kUncheckedCount;
}  // namespace

// ORDER BUILTINS: start-up installs the SYMBOLs in this order.
// clang-format off
const BuiltinEntry builtin_table[kBuiltinCount] = {
//   name       body             fewest most        texts  lends  record pattern lent first
    {"length",  builtin_length,  0,     1,          true,  true,  true,  false,  nullptr},
    {"split",   builtin_split,   2,     3,          true,  false, false, false,  lent_split},
    {"cos",     builtin_cos,     1,     1,          false, false, false, false,  nullptr},
    {"exp",     builtin_exp,     1,     1,          false, false, false, false,  nullptr},
    {"getline", builtin_getline, 0,     0,          false, false, false, false,  nullptr},
    {"index",   builtin_index,   2,     2,          true,  false, false, false,  lent_index},
    {"int",     builtin_int,     1,     1,          false, false, false, false,  nullptr},
    {"log",     builtin_log,     1,     1,          false, false, false, false,  nullptr},
    {"sin",     builtin_sin,     1,     1,          false, false, false, false,  nullptr},
    {"print",   builtin_print,   0,     kUnchecked, false, true,  false, false,  nullptr},
    {"printf",  builtin_printf,  1,     kUnchecked, false, false, false, false,  nullptr},
    {"substr",  builtin_substr,  2,     3,          false, false, false, false,  lent_substr},
    {"system",  builtin_system,  0,     1,          false, false, false, false,  nullptr},
    {"sub",     builtin_sub,     2,     3,          true,  true,  true,  true,   nullptr},
    {"gsub",    builtin_gsub,    2,     3,          true,  true,  true,  true,   nullptr},
    {"match",   builtin_match,   2,     2,          true,  false, false, true,   nullptr},
};
// clang-format on

const BuiltinEntry* find_builtin(const char* name) {
  // Bound by reference, because the address returned must be that of the table's own row, not of a
  // loop copy.
  for (const BuiltinEntry& row : builtin_table) {
    // Whole names are compared, case included: "sub" passes over "substr" at index 11 and matches
    // at 13.
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

}  // namespace quib
