// Reading an instruction's operands as the records they name. A VALUE
// operand that is null (the name of an array used as a scalar is
// translated so) ends the run instead of being dereferenced, and a SYMBOL
// is written through as a VALUE only when it is a variable: an array's
// target is an ASSOC and must never be taken for a VALUE.
#pragma once
#include "driver/exit.h"
#include "runtime/layout.h"
#include "runtime/limits.h"

namespace quib {

inline Value* value_operand(const Operand& op) {
  Value* v = deref<Value>(op.ref);
  if (!v) [[unlikely]]
    fatal_error(kMsgArrayTypeMismatch);
  return v;
}

inline Symbol* symbol_operand(const Operand& op) { return deref<Symbol>(op.ref); }

/// The VALUE of a variable SYMBOL; any other SYMBOL ends the run.
inline Value* variable_value(const Symbol* s) {
  Value* v = s && s->kind == kKindVariable ? deref<Value>(s->target) : nullptr;
  if (!v) [[unlikely]]
    fatal_error(kMsgArrayTypeMismatch);
  return v;
}

}  // namespace quib
