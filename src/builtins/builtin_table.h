// The table of built-in functions, in the order start-up installs them.
// A function SYMBOL's target is its index in this table. A row is all that
// the rest of the interpreter knows of a built-in: the dispatch loop calls
// its body, the code generator checks a call's argument count against it,
// and the field analysis reads how it uses its arguments.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/layout.h"

namespace quib {

using BuiltinBody = void (*)();
/// A built-in's work on a first argument lent where it lies: its text and
/// length, and the VALUEs of the arguments after it (`count` of them, in
/// order). Leaves the result in "@@RV@@" and returns true; returns false,
/// with nothing done, when the work needs more of the argument than its
/// text, so that the caller runs the call with the argument stored.
using LentFirstBody = bool (*)(const char* text, size_t length, const Value* const* later,
                               int count);

/// most_arguments of print and printf: the grammar decides what an output
/// statement passes, and no count is checked.
inline constexpr int8_t kUncheckedCount = -1;

// A row's size is a power of two, so that CALL finds its body with a shift.
struct alignas(32) BuiltinEntry {
  const char* name;
  BuiltinBody body;
  int8_t fewest_arguments;
  int8_t most_arguments;
  /// It reads its arguments' texts alone, never their numbers.
  bool reads_texts_only;
  /// The last argument may be lent where it lies (a field's text left in
  /// the record buffer): the built-in reads that argument's text alone (or
  /// has the field stored first, as print does for a text that may be a
  /// number), and reaches no field while it runs.
  bool lends_last_argument;
  /// Called without its last argument, it works on the record instead.
  bool record_stands_for_last;
  /// A regular-expression literal among its arguments is a pattern handed
  /// to it, not a match against the record.
  bool takes_pattern;
  /// Null, or the body to run when the first argument is a field lent
  /// where it lies and every argument after it is a VALUE pushed right
  /// after it (a constant or a variable): nothing between the field's
  /// ELEMENT and the CALL can reach a field then. It reads no field.
  LentFirstBody lent_first_body;
};
static_assert(sizeof(BuiltinEntry) == 32, "CALL finds a row with a shift");

inline constexpr int kBuiltinCount = 16;
extern const BuiltinEntry builtin_table[kBuiltinCount];

/// The row of the built-in named `name`, or null.
const BuiltinEntry* find_builtin(const char* name);
/// The row of the built-in that the SYMBOL `function` names (kind function,
/// its target a row's index), or null for any other SYMBOL.
inline const BuiltinEntry* builtin_of(const Symbol* function) {
  return function && function->kind == kKindFunction && function->target < kBuiltinCount
             ? &builtin_table[function->target]
             : nullptr;
}

}  // namespace quib
