#include "builtins/builtin_table.h"

#include "builtins/builtins.h"
#include "regex/substitute.h"

namespace quib {

// ORDER BUILTINS: start-up installs the SYMBOLs in this order.
const BuiltinEntry builtin_table[kBuiltinCount] = {
    {"length", builtin_length}, {"split", builtin_split},     {"cos", builtin_cos},
    {"exp", builtin_exp},       {"getline", builtin_getline}, {"index", builtin_index},
    {"int", builtin_int},       {"log", builtin_log},         {"sin", builtin_sin},
    {"print", builtin_print},   {"printf", builtin_printf},   {"substr", builtin_substr},
    {"system", builtin_system}, {"sub", builtin_sub},         {"gsub", builtin_gsub},
    {"match", builtin_match},
};

}  // namespace quib
