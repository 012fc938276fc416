// The steps of a range item: the read that ends each turn of its loop,
// and the test of its start pattern on the records outside the range.
#pragma once

#include "runtime/layout.h"

namespace quib {

/// Whether `push` starts the tail a range item runs after its end pattern:
///   PUSH marker   CALL getline   EQ V(@@RV@@), 0   GOTO end of the item
///   EQ state, 0   GOTO the action   GOTO end of the item
/// where state is the VALUE every range keeps its end pattern's truth in.
bool is_range_read(const Instruction* push);
/// Runs those seven instructions as they would run one by one (each jump
/// taken is counted), and returns where the list goes on.
Instruction* exec_range_read(Instruction* push);
/// The plan's word on the range read at `push`: whether the read runs
/// where nothing holds a field's VALUE by reference but the evaluation
/// stack (which the step checks as it runs). Then the fields still
/// waiting, the record among them, stay waiting through the read
/// (fields_unreferenced, records/fields.h) even where the program has
/// been lent their texts.
void note_range_read(const Instruction* push, bool holds_no_field);

/// Whether `copy` gives the range state the end pattern's truth just before
/// a range read (is_range_read):
///   COPY state, one_value   GOTO to the PUSH   (the end pattern held), or
///   COPY state, zero_value  with the PUSH right after it.
bool is_range_state_copy(const Instruction* copy);
/// exec_range_read, entered at either COPY: the copy and its jump run as
/// they would one by one, then the read. (exec_range_read tells the entry
/// by its opcode.)

/// Whether `assign` starts the arm of a range's start pattern that holds
/// 0 (or of any truth value tested two jumps on):
///   ASSIGN t, C   GOTO L1, where L1 marks GOTO L2, and L2 marks
///   EQ V(t), Z and its GOTO.
bool is_range_start_test(const Instruction* assign);
/// Runs the ASSIGN, the two jumps (both counted), the test and its GOTO as
/// they would run one by one, and returns where the list goes on.
Instruction* exec_range_start_test(Instruction* assign);

}  // namespace quib
