// `v = index(f, x)`, `v = substr(f, m)` (or `substr(f, m, n)`) and
// `v = split(f, a)` (or `split(f, a, sep)`) of a field f lent where it
// lies, x, m, n and sep constants or variables, as one step:
//   PUSH marker    ELEMENT $$$$, k    POP slot s    PUSH alias s
//   PUSH x ...     CALL f    ASSIGN t, V(@@RV@@)    COPY v, V(t)
// The call's body reads the lent text as the call's fused step hands it
// over (exec/fused_calls.cpp); the result is stored into @@RV@@, then t,
// then v, as the call and the result copy (exec/result_copy.cpp) store it:
// where the three VALUEs keep their blocks, substr's part goes into each
// of them straight from the record, without a copy measured again.
#pragma once

#include "runtime/layout.h"

namespace quib {

/// Runs the instructions from the PUSH marker `marker` through the COPY
/// that its planned step covers (kStepLentIndexCopy,
/// kStepLentSubstrOfTwoCopy, kStepLentSubstrOfThreeCopy,
/// kStepLentSplitOfTwoCopy, kStepLentSplitOfThreeCopy), with the effects
/// they have one by one; returns the instruction after the COPY.
Instruction* exec_lent_call_result(Instruction* marker);

}  // namespace quib
