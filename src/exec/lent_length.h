// `length(f)` of a field lent where it lies, with what uses its result
// right after, as one step:
//   PUSH marker    ELEMENT $$$$, k    POP slot s    PUSH alias s    CALL length
// then the result passed into a temporary t, ASSIGN t, V(@@RV@@), and
// either `v += t` (or `-=`), the update
//   ASSIGN u, v    ADD V(u), V(t)    COPY v, V(u)
// or, for `length(f) > c` and the other comparisons, t compared and the
// truth value tested
//   GT V(t), c    GOTO S ... EQ V(w), Z    GOTO L
// or, for `v += length(f) + y` (or `- y`), t's arithmetic and then the
// update,
//   ADD V(t), y    ASSIGN u, v    ADD V(u), V(t)    COPY v, V(u)
// An item without a pattern, or the true arm of a pattern's truth value,
// tests ASSIGN t, 1    EQ V(t), 0    GOTO L in front of the action; where
// the action starts with such a step for a field and t is the temporary
// its result is passed into, the step starts at that test.
// The length is the length of the lent text, stored in @@RV@@ as its
// number with the text due, as the call stores it; t, the update and the
// comparison take that number. The same for `length(v)` of a variable or a
// constant, PUSH marker    PUSH v    CALL length, then nothing, the update
// or the comparison, v's text measured as the call measures it.
#pragma once

#include "runtime/layout.h"

namespace quib {

/// Runs the instructions from the PUSH marker `marker` to the end of what
/// its planned step covers (kStepLentLength, kStepLentLengthUpdate,
/// kStepLentLengthTested, kStepLentLengthSumUpdate, or the
/// kStepValueLength... three), or from the held truth test's ASSIGN for
/// the kStepHeldLentLength... three, with the effects they have one by
/// one; returns the instruction after them.
Instruction* exec_lent_length(Instruction* marker);

}  // namespace quib
