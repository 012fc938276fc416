// The operands of the translation: which VALUEs are temporaries, the
// rotation of binding slots through which array elements and fields become
// operands, and the release of an operand once its last use is emitted.
#pragma once

#include "runtime/layout.h"

namespace quib {

/// Set by "sub", "gsub", "match" and by ~ and !~: the next regular-expression
/// literal is an operand rather than a test of the current record.
inline bool regex_operand = false;

/// True when `v` is the VALUE of one of the temporaries "@t0" .. "@t49".
bool is_temporary(const Value* v);

/// The binding slot the next element reference uses; the counter moves on
/// modulo 25. With `awaits_use` the slot stays marked until its alias has
/// been consumed. A slot whose alias still awaits its use would be silently
/// overwritten, so that ends the translation with AWKYAC23E instead.
int take_binding_slot(bool awaits_use);
/// Marks the slot of `v` as used when `v` is an alias; otherwise nothing.
void consume_operand(const Value* v);
/// The last use of `v` has been emitted: a temporary is released, an alias
/// no longer awaits its use.
void release_value(const Value* v);

}  // namespace quib
