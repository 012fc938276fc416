// The table of built-in functions, in the order start-up installs them.
// A function SYMBOL's target is its index in this table.
#pragma once

namespace quib {

using BuiltinBody = void (*)();

struct BuiltinEntry {
  const char* name;
  BuiltinBody body;
};

inline constexpr int kBuiltinCount = 16;
extern const BuiltinEntry builtin_table[kBuiltinCount];

}  // namespace quib
