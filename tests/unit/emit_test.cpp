// Emission: the opcode table, what each operand kind stores, labels, the
// temporaries, the pending-operand list and the BEGIN and END sections.
#include <cstring>

#include "exec/opcode_table.h"
#include "exec_fixture.h"

using namespace quib;
using namespace quib::exec_test;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

class Emission : public ExecTest {};

TEST_F(Emission, OpcodeTableFindsExactlyTheTwentyNineRows) {
  const uint16_t listed[] = {1,  2,   3,  4,  5,  6,  7,  8,  9,  292, 11, 12,  293, 294, 10,
                             13, 287, 21, 15, 16, 17, 18, 19, 20, 22,  23, 276, 25,  279};
  for (uint16_t opcode : listed) {
    const OpcodeRow* row = find_opcode_row(opcode);
    ASSERT_NE(row, nullptr) << opcode;
    EXPECT_EQ(row->opcode, opcode);
  }
  // Near misses: 0 and 26 lie just outside the run from 1 to 25, 14 and 24 are gaps inside it, 275
  // and 295 sit beside the rows 276 and 294, and 65535 is the largest value the type holds.
  for (uint16_t opcode : {0, 14, 24, 26, 275, 295, 1000, 65535}) {
    EXPECT_EQ(find_opcode_row(opcode), nullptr) << opcode;
  }
  EXPECT_EQ(find_opcode_row(GOTO)->kind1, kOperandLabel);
  EXPECT_EQ(find_opcode_row(MEMBER)->kind1, kOperandValue);
  EXPECT_EQ(find_opcode_row(MEMBER)->kind2, kOperandSymbol);
  EXPECT_EQ(find_opcode_row(POP)->kind1, kOperandSlot);
}

TEST_F(Emission, OpcodesWithoutARowAreRejected) {
  for (uint16_t opcode : {0, 14, 24, 300}) {
    // EXPECT_EXIT runs the emit in a child process, so the exit leaves this process and its list
    // untouched and the loop can go on.
    EXPECT_EXIT(
        emit(opcode, op_none(), op_none()), ExitedWithCode(2),
        HasSubstr("AWKGEN01E internal error . bad intruction " + std::to_string(opcode) + "\n"));
  }
}

TEST_F(Emission, EachKindStoresWhatItSays) {
  Value* v = constant("x");
  emit(GOTO, op_label("RLS"), op_label_number(300));
  emit(PUSH, op_value(v), op_value(v));  // a second operand of kind 100 is not stored
  emit(POP, op_slot(24), op_none());
  Instruction* go = main_head;
  // Four bytes take in the closing NUL, so the stored name has to end right after RLS.
  EXPECT_EQ(std::memcmp(go->op1.label, "RLS", 4), 0);
  EXPECT_EQ(go->op2.label_number, 300);
  Instruction* push = deref<Instruction>(go->next);
  EXPECT_EQ(push->op1.ref, ref_of(v));
  EXPECT_EQ(push->op2.raw, 0u);
  EXPECT_EQ(list_instructions(main_head), "GOTO \"RLS\" 300\nPUSH \"x\"\nPOP slot 24\nHALT\n");
  // The list always ends in a cleared HALT, which is the emission tail.
  Instruction* halt = deref<Instruction>(deref<Instruction>(push->next)->next);
  EXPECT_EQ(halt, emission_tail);
  EXPECT_EQ(halt->opcode, HALT);
  EXPECT_EQ(halt->op1.raw, 0u);
  EXPECT_EQ(halt->next, 0);
}

TEST_F(Emission, LabelsMarkTheInstructionTheNextEmitWrites) {
  make_label("TST", 5);
  // The closing HALT is the instruction that the next emit fills in place. Its address is taken
  // now because emit moves the tail on, and the label set above must end up on NEXT.
  Instruction* first = emission_tail;
  emit(NEXT, op_none(), op_none());
  make_label("TFL", 5);  // at the closing HALT
  EXPECT_EQ(find_label("TST", 5), first);
  EXPECT_EQ(find_label("TFL", 5), emission_tail);
  // Name and number must both match: 6 misses by number, and TS is only the start of the name TST.
  EXPECT_EXIT(find_label("TST", 6), ExitedWithCode(2), HasSubstr(kMsgNoLabel));
  EXPECT_EXIT(find_label("TS", 5), ExitedWithCode(2), HasSubstr(kMsgNoLabel));
}

TEST_F(Emission, LabelNumbersGrowPastTheFirstTable) {
  for (int n = 0; n < 2500; ++n) EXPECT_EQ(new_label_number(), n);
  // Nothing is emitted between the two labels, so both land on the same tail. The higher number
  // comes first, so entries need not be filled in rising order.
  make_label("ANF", 2499);
  make_label("ANF", 998);
  EXPECT_EQ(find_label("ANF", 2499), emission_tail);
  EXPECT_EQ(find_label("ANF", 998), emission_tail);
}

TEST_F(Emission, TemporariesAreTheLowestFreeAndRunOut) {
  Symbol* taken[kTemporaryCount];
  for (int n = 0; n < kTemporaryCount; ++n) {
    taken[n] = new_temporary();
    EXPECT_STREQ(symbol_name(taken[n]), ("@t" + std::to_string(n)).c_str());
  }
  EXPECT_EXIT(new_temporary(), ExitedWithCode(2),
              HasSubstr("AWKYAC01E expression too complex, out of temp var\n"));
  // Freed in the order 17, 3 but handed out as 3, 17: the lowest free index wins, not the latest
  // release.
  release_temporary("@t17");
  release_temporary("@t3");
  EXPECT_EQ(new_temporary(), taken[3]);
  EXPECT_EQ(new_temporary(), taken[17]);
}

TEST_F(Emission, OnlyTemporariesAreReleased) {
  Symbol* t0 = new_temporary();
  release_temporary("@@RV@@");
  release_temporary("@t");
  release_operand(symbol_value(rv_symbol));  // owned, but not a temporary
  release_operand(constant("1"));            // no owner
  release_operand(value_of("NR"));
  // @t0 is still held, so none of the calls above freed it. The check itself takes another
  // temporary, which stays taken.
  EXPECT_NE(new_temporary(), t0);
  release_operand(symbol_value(t0));
  EXPECT_EQ(new_temporary(), t0);
}

TEST_F(Emission, PendingOperandsAreReleasedUpToTheirOwnMarker) {
  // f(a + b, g(c + d)): the inner call releases only its own argument.
  Symbol* outer_argument = new_temporary();
  push_pending(nullptr);
  push_pending(symbol_value(outer_argument));
  push_pending(nullptr);
  Symbol* inner_argument = new_temporary();
  push_pending(symbol_value(inner_argument));
  // The list holds marker, outer argument, marker, inner argument. The release works back from the
  // end and stops at the first marker it meets, so the outer argument stays taken.
  release_pending();
  EXPECT_EQ(new_temporary(), inner_argument);
  release_temporary(symbol_name(inner_argument));
  release_pending();
  EXPECT_EQ(new_temporary(), outer_argument);
  release_pending();  // nothing left: no effect
}

TEST_F(Emission, PendingListHoldsFiftyEntries) {
  // Markers count as entries too, so null pushes alone fill the list and the next one ends the
  // run.
  for (int i = 0; i < kPendingOperands; ++i) push_pending(nullptr);
  EXPECT_EXIT(push_pending(nullptr), ExitedWithCode(2),
              HasSubstr("AWKYAC10E Too many operands \n"));
}

TEST_F(Emission, ALaterSectionReplacesTheEarlierAndMainGoesOn) {
  Value* x = variable_value("x");
  emit(COPY, op_value(x), op_value(constant("main 1")));
  begin_section(Section::kBegin);
  emit(COPY, op_value(x), op_value(constant("first BEGIN")));
  end_section();
  begin_section(Section::kBegin);
  emit(COPY, op_value(x), op_value(constant("second BEGIN")));
  end_section();
  // end_section has put emission back at the tail of the main list, so this lands right behind
  // "main 1".
  emit(CONCAT, op_value(x), op_value(constant(", main 2")));
  EXPECT_EQ(end_head, nullptr);
  EXPECT_EQ(list_instructions(begin_head), "COPY V(x), \"second BEGIN\"\nHALT\n");
  EXPECT_EQ(list_instructions(main_head),
            "COPY V(x), \"main 1\"\nCONCAT V(x), \", main 2\"\nHALT\n");
  run_list(begin_head);
  EXPECT_STREQ(text_of(x), "second BEGIN");
}

}  // namespace
