// The per-instruction tables of the speed layer. Each has one entry per
// offset of the 64 KB heap and is read by an instruction's Ref (no
// instruction lives at offset 0), so that what was worked out once about
// an instruction costs one load where it runs. The planner and the field
// analysis fill them before BEGIN; the GOTOs fill kept_targets as they
// run. This header names nothing but the tables, so that the layers that
// read them (the dispatch loop, the jumps, the field array) depend on no
// more of the plan than that.
#pragma once
#include <cstdint>

#include "runtime/layout.h"

namespace quib {

/// Entry r is the step of the instruction at Ref r (enum Step,
/// plan/steps.h), kStepPlain unless planned.
inline uint8_t planned_steps[1u << 16];

/// The GOTO at Ref r continues at kept_targets[r] once it has run; 0 until
/// then. Filled in whole at start-up (exec/jumps.h).
inline Ref kept_targets[1u << 16];

/// For an ELEMENT that names a field by a constant: the field's number
/// plus one, or 0, with 0x80 set when its text may be read where it lies
/// (written and read by the field array, records/fields.cpp).
inline uint8_t constant_fields[1u << 16];

/// The temporary that the held truth tests (ASSIGN t, 1  EQ V(t), 0) give
/// the number 1: kHeldTruthShared while another instruction names it too,
/// kHeldTruthAlone when none does (the planner's finding), and
/// kHeldTruthSettled once a test has given it the due number 1 in place,
/// which every later test would store again unchanged.
enum HeldTruthState : uint8_t { kHeldTruthShared, kHeldTruthAlone, kHeldTruthSettled };
inline uint8_t held_truth_state = kHeldTruthShared;

}  // namespace quib
