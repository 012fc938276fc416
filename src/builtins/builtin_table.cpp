#include "builtins/builtin_table.h"

#include <cstring>

#include "builtins/builtins.h"
#include "regex/substitute.h"

namespace quib {

namespace {
constexpr int8_t kUnchecked = kUncheckedCount;
}  // namespace

// ORDER BUILTINS: start-up installs the SYMBOLs in this order.
// clang-format off
const BuiltinEntry builtin_table[kBuiltinCount] = {
//   name       body             fewest most        texts  lends  record pattern
    {"length",  builtin_length,  0,     1,          true,  true,  true,  false},
    {"split",   builtin_split,   2,     3,          false, false, false, false},
    {"cos",     builtin_cos,     1,     1,          false, false, false, false},
    {"exp",     builtin_exp,     1,     1,          false, false, false, false},
    {"getline", builtin_getline, 0,     0,          false, false, false, false},
    {"index",   builtin_index,   2,     2,          true,  false, false, false},
    {"int",     builtin_int,     1,     1,          false, false, false, false},
    {"log",     builtin_log,     1,     1,          false, false, false, false},
    {"sin",     builtin_sin,     1,     1,          false, false, false, false},
    {"print",   builtin_print,   0,     kUnchecked, false, true,  false, false},
    {"printf",  builtin_printf,  1,     kUnchecked, false, false, false, false},
    {"substr",  builtin_substr,  2,     3,          false, false, false, false},
    {"system",  builtin_system,  0,     1,          false, false, false, false},
    {"sub",     builtin_sub,     2,     3,          true,  true,  true,  true},
    {"gsub",    builtin_gsub,    2,     3,          true,  true,  true,  true},
    {"match",   builtin_match,   2,     2,          true,  false, false, true},
};
// clang-format on

const BuiltinEntry* find_builtin(const char* name) {
  for (const BuiltinEntry& row : builtin_table) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

}  // namespace quib
