// The dispatch loop: results, jumps, the skip after a conditional, operand
// binding, the evaluation stack, CALL and the shared for-in iterator.
#include <unistd.h>

#include "exec_fixture.h"

using namespace quib;
using namespace quib::exec_test;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

class Dispatch : public ExecTest {};

// Sets field n of the current record as the record reader would.
void set_field(int n, const char* text) {
  // The key must come from number(), which gives it the text "2.000000" for field 2. ELEMENT finds
  // cells by text alone, so a key spelled "2" would fill a cell that the emitted code does not
  // read.
  Value* field = array_element(field_array, number(static_cast<float>(n)));
  store_text(field, text);
  scan_number(field);
}

TEST_F(Dispatch, WorkedExampleSumsTheSecondFieldAfterTheFirstRecord) {
  emit_worked_example(number(1), number(2));
  Symbol* s = lookup_symbol("s");
  const std::string emitted = list_instructions(main_head);

  // The 100 belongs to record 1, which NR > 1 turns away. The other three give 7 + 30 + 5 = 42; a
  // condition that let the first record through would give 142.
  const char* second_fields[] = {"100", "7", "30", "5"};
  for (int record = 1; record <= 4; ++record) {
    set_number(value_of("NR"), static_cast<float>(record));
    set_field(0, "line");
    set_field(2, second_fields[record - 1]);
    EXPECT_EQ(run_main(), 0);
  }
  EXPECT_STREQ(text_of(symbol_value(s)), "42.000000");
  EXPECT_EQ(symbol_value(s)->number, 42.0f);
  // Each ELEMENT pushes one reference and the POP behind it takes it off again, so four runs leave
  // nothing on the stack.
  EXPECT_EQ(eval_depth, 0);
  // The run leaves the list exactly as it was emitted.
  EXPECT_EQ(list_instructions(main_head), emitted);
}

TEST_F(Dispatch, ResultsOfHaltNextAndExit) {
  EXPECT_EQ(run_list(main_head), 0);  // only the closing HALT

  Value* x = value_of("NR");
  emit(COPY, op_value(x), op_value(one_value));
  // EXIT ends the run with 1, which sets it apart from the 0 of HALT and NEXT. The COPY behind it
  // must not run, so x keeps its 1.
  emit(EXIT, op_none(), op_none());
  emit(COPY, op_value(x), op_value(zero_value));
  EXPECT_EQ(run_main(), 1);
  EXPECT_STREQ(text_of(x), "1.000000");

  begin_section(Section::kBegin);
  emit(NEXT, op_none(), op_none());
  emit(COPY, op_value(x), op_value(zero_value));
  end_section();
  // NEXT gives the same 0 as reaching the closing HALT, so the status alone proves little. The
  // unchanged text of x shows that the run stopped before the COPY.
  EXPECT_EQ(run_list(begin_head), 0);
  EXPECT_STREQ(text_of(x), "1.000000");
}

TEST_F(Dispatch, FalseConditionSkipsTheNextInstructionWhateverItIs) {
  Value* a = variable_value("a");
  Value* b = variable_value("b");
  store_text(a, "start");
  store_text(b, "start");
  // The false result drops just one instruction: a keeps "start" while the next COPY still sets b.
  // The true result further down lets the CONCAT run, which makes a "start+".
  emit(EQ, op_value(constant("1")), op_value(constant("2")));  // false
  emit(COPY, op_value(a), op_value(constant("skipped")));
  emit(COPY, op_value(b), op_value(constant("ran")));
  emit(EQ, op_value(constant("1")), op_value(constant("1")));  // true
  emit(CONCAT, op_value(a), op_value(constant("+")));
  run_main();
  EXPECT_STREQ(text_of(a), "start+");
  EXPECT_STREQ(text_of(b), "ran");
}

TEST_F(Dispatch, NextKeyBeforeAnyFirstKeyFindsNoElement) {
  Value* seen = variable_value("seen");
  emit(EQ, op_value(one_value), op_value(one_value));  // leaves the flag at 1
  emit(COPY, op_value(seen), op_value(constant("first")));
  // No FIRSTKEY has set the iterator here, so there is no element to step to. That sets the flag
  // to 1, and the COPY behind it runs; in a for-in loop that place holds the jump out of the loop.
  emit(NEXTKEY, op_symbol(variable("k")), op_symbol(array("empty")));
  emit(COPY, op_value(seen), op_value(constant("second")));
  run_main();
  EXPECT_STREQ(text_of(seen), "second");
}

TEST_F(Dispatch, FalseConditionRightBeforeTheClosingHaltEndsTheList) {
  // The instruction to skip is the closing HALT, whose next is 0. The run has to end there with 0
  // rather than step past the end of the list.
  emit(EQ, op_value(constant("a")), op_value(constant("b")));
  EXPECT_EQ(run_main(), 0);
}

TEST_F(Dispatch, LabelOnTheClosingHaltEndsTheRun) {
  Value* x = variable_value("x");
  // The jump is emitted before its label exists; the target is looked up when the jump runs. It
  // lands on the closing HALT, so the COPY is passed over and x stays without text.
  emit_goto("AWK", 0);
  emit(COPY, op_value(x), op_value(one_value));
  make_label("AWK", 0);
  EXPECT_EQ(run_main(), 0);
  EXPECT_FALSE(has_text(x));
}

TEST_F(Dispatch, FirstOfTwoLabelsWithOneNameAndNumberWins) {
  Value* x = value_of("NR");
  emit_goto("TST", 7);
  make_label("TST", 7);
  emit(COPY, op_value(x), op_value(constant("first")));
  emit(EXIT, op_none(), op_none());
  make_label("TST", 7);
  emit(COPY, op_value(x), op_value(constant("second")));
  // The status tells the two targets apart: the code at the first label ends in EXIT and gives 1,
  // while the second would run on to HALT and give 0.
  EXPECT_EQ(run_main(), 1);
  EXPECT_STREQ(text_of(x), "first");
  EXPECT_EQ(find_label("TST", 7), deref<Instruction>(main_head->next));
}

TEST_F(Dispatch, LabelNumbersOfAnySizeAreFound) {
  // Small, above 127, above 255 and past the table's first 999 entries.
  Value* x = value_of("NR");
  // Each number gets a jump over an EXIT to its own label. Six jumps that land add six plus signs;
  // one that fell through would stop at its EXIT with status 1.
  for (int number : {3, 200, 300, 998, 999, 5000}) {
    emit_goto("RLS", number);
    emit(EXIT, op_none(), op_none());
    make_label("RLS", number);
    emit(CONCAT, op_value(x), op_value(constant("+")));
  }
  EXPECT_EQ(run_main(), 0);
  EXPECT_STREQ(text_of(x), "++++++");
}

TEST_F(Dispatch, UndefinedLabelFailsOnlyWhenItsJumpRuns) {
  emit(EQ, op_value(one_value), op_value(zero_value));  // false: skip the jump
  emit_goto("LAX", 41);
  EXPECT_EQ(run_main(), 0);
  // This is appended behind the first pair, so the second run skips the jump to 41 again and then
  // fails on 42, which no condition guards.
  emit_goto("LAX", 42);
  EXPECT_EXIT(run_main(), ExitedWithCode(2),
              HasSubstr("AWKRUN01E fatal internal error cannot locate label\n"));
}

TEST_F(Dispatch, KeptJumpTargetsGoWhereALookupWould) {
  // A loop runs its jump many times; every run must reach the same label.
  Symbol* i = variable("i");
  Value* limit = constant("50");
  emit(ASSIGN, op_symbol(i), op_value(zero_value));
  make_label("TST", 0);
  // While i is below 50 the jump to FRB runs and leads to the ADD. Once LT is false that jump is
  // skipped, and the one to TFL ends the loop.
  emit(LT, op_value(symbol_value(i)), op_value(limit));
  emit_goto("FRB", 0);
  emit_goto("TFL", 0);
  make_label("FRB", 0);
  emit(ADD, op_value(symbol_value(i)), op_value(one_value));
  emit_goto("TST", 0);
  make_label("TFL", 0);
  // ASSIGN sets i back to 0 at the start of each run, so every run ends at 50 and not at 100 or
  // 150, although the later runs go through jumps that were already taken.
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(run_main(), 0);
    EXPECT_EQ(symbol_value(i)->number, 50.0f);
  }
}

TEST_F(Dispatch, InvalidOpcodesAreReportedOnStandardOutputWithAFailureStatus) {
  for (uint16_t opcode : {5, 14, 1024, 295}) {
    // Built by hand because emit ends the run for an opcode without a row. The cleared instruction
    // linked behind it closes the list.
    Instruction* in = new_instruction();
    in->opcode = opcode;
    in->next = ref_of(new_instruction());
    const std::string message = "AWKEXC01E invalid op code " + std::to_string(opcode) + "\n";
    // EXPECT_EXIT matches its text against standard error only, so the child first points
    // descriptor 1 at descriptor 2.
    EXPECT_EXIT(
        {
          dup2(2, 1);  // the message goes to standard output
          run_list(in);
        },
        ExitedWithCode(2), HasSubstr(message));
  }
}

TEST_F(Dispatch, ReservedOpcodeIsEmittableButRejectedWhenRun) {
  emit(RESERVED, op_none(), op_none());
  EXPECT_EXIT(
      {
        dup2(2, 1);
        run_main();
      },
      ExitedWithCode(2), HasSubstr("AWKEXC01E invalid op code 5\n"));
}

TEST_F(Dispatch, AliasesStandForTheirSlotsInBothOperandsAndAreRestored) {
  Symbol* a = array("a");
  emit(ELEMENT, op_symbol(a), op_value(constant("x")));
  emit(POP, op_slot(3), op_none());
  emit(ELEMENT, op_symbol(a), op_value(constant("y")));
  emit(POP, op_slot(4), op_none());
  emit(COPY, op_value(alias_table[3]), op_value(constant("5")));
  emit(COPY, op_value(alias_table[4]), op_value(alias_table[3]));  // both operands bound
  // The element for y holds 5 from the COPY, so adding it to itself gives 10. ADD writes its
  // result as "10.000000", while COPY passed on the text "5" as it stood.
  emit(ADD, op_value(alias_table[4]), op_value(alias_table[4]));   // the same alias twice
  const std::string emitted = list_instructions(main_head);
  run_main();
  EXPECT_STREQ(text_of(array_element(a, constant("x"))), "5");
  EXPECT_STREQ(text_of(array_element(a, constant("y"))), "10.000000");
  EXPECT_EQ(list_instructions(main_head), emitted);
  // Slots keep their references after the run.
  EXPECT_EQ(binding_slots[4], ref_of(array_element(a, constant("y"))));
}

TEST_F(Dispatch, PushAndPopMoveReferencesAndMarkers) {
  Value* v = constant("v");
  // Markers go in as raw words and not as references, so they must come back unchanged. Only the
  // middle entry is turned into a VALUE below.
  emit(PUSH, op_raw(kArgumentMarker), op_none());
  emit(PUSH, op_value(v), op_none());
  emit(PUSH, op_raw(kRedirectMarker), op_none());
  run_main();
  ASSERT_EQ(eval_depth, 3);
  EXPECT_EQ(eval_stack[0], kArgumentMarker);
  EXPECT_EQ(eval_stack[1], ref_of(v));
  EXPECT_EQ(eval_stack[2], kRedirectMarker);
  EXPECT_EQ(builtin_pop(), kRedirectMarker);
  EXPECT_EQ(entry_value(builtin_pop()), v);
  EXPECT_EQ(builtin_pop(), kArgumentMarker);
  EXPECT_EQ(eval_depth, 0);
}

TEST_F(Dispatch, StackOverflowAndUnderflow) {
  for (int i = 0; i < kEvalStackSize; ++i) emit(PUSH, op_value(one_value), op_none());
  // At this point the tail is the closing HALT; the next emit turns it into the one PUSH that no
  // longer fits.
  Instruction* last_push = emission_tail;
  emit(PUSH, op_value(one_value), op_none());
  EXPECT_EXIT(run_main(), ExitedWithCode(2), HasSubstr("AWKCOD01E stack overflow \n"));

  // ELEMENT pushes too, and is held to the same bound.
  last_push->opcode = ELEMENT;
  // The overflow above happened in a child process, so the depth here is still 0. The same list
  // can run again with its last instruction changed in place to ELEMENT.
  last_push->op1.ref = ref_of(field_array);
  last_push->op2.ref = ref_of(zero_value);
  EXPECT_EXIT(run_main(), ExitedWithCode(2), HasSubstr("AWKCOD01E stack overflow \n"));

  Instruction* pop = new_instruction();
  pop->opcode = POP;
  pop->next = ref_of(new_instruction());
  eval_depth = 0;
  EXPECT_EXIT(run_list(pop), ExitedWithCode(2), HasSubstr("AWKCOD02E stack underflow\n"));
}

TEST_F(Dispatch, CallRunsTheBuiltinOfAFunctionSymbolOnly) {
  emit(PUSH, op_raw(kArgumentMarker), op_none());
  emit(CALL, op_symbol(lookup_symbol("length")), op_none());
  EXPECT_EQ(run_main(), 0);
  Instruction* call = new_instruction();
  call->opcode = CALL;
  call->op1.ref = ref_of(variable("notafunction"));
  call->next = ref_of(new_instruction());
  EXPECT_EXIT(run_list(call), ExitedWithCode(2), HasSubstr("AWKRUN05E invalid function call\n"));
}

// for (k in outer) { visits = visits "<" k; for (j in inner) visits = visits j }
void emit_nested_for_in(Symbol* k, Symbol* outer, Symbol* j, Symbol* inner, Value* visits) {
  // Flag 1 means no element was found, and then the jump to LAX leaves the loop. With an element
  // that jump is skipped, and the one to LBD enters the body past the NEXTKEY, which would step on
  // too early.
  emit(FIRSTKEY, op_symbol(k), op_symbol(outer));
  emit_goto("LAX", 0);
  emit_goto("LBD", 0);
  make_label("LNX", 0);
  emit(NEXTKEY, op_symbol(k), op_symbol(outer));
  emit_goto("LAX", 0);
  make_label("LBD", 0);
  emit(CONCAT, op_value(visits), op_value(constant("<")));
  emit(CONCAT, op_value(visits), op_value(symbol_value(k)));
  emit(FIRSTKEY, op_symbol(j), op_symbol(inner));
  emit_goto("LAX", 1);
  emit_goto("LBD", 1);
  make_label("LNX", 1);
  emit(NEXTKEY, op_symbol(j), op_symbol(inner));
  emit_goto("LAX", 1);
  make_label("LBD", 1);
  emit(CONCAT, op_value(visits), op_value(symbol_value(j)));
  emit_goto("LNX", 1);
  make_label("LAX", 1);
  // The way out of the inner loop leads to the NEXTKEY of the outer one, which goes on from
  // wherever the shared iterator stands.
  emit_goto("LNX", 0);
  make_label("LAX", 0);
}

TEST_F(Dispatch, NestedForInLoopsShareOneIterator) {
  Symbol* outer = array("outer");
  Symbol* inner = array("inner");
  for (const char* key : {"a", "b", "c"}) array_element(outer, constant(key));
  for (const char* key : {"1", "2"}) array_element(inner, constant(key));
  Value* visits = variable_value("visits");
  store_text(visits, "");
  emit_nested_for_in(variable("k"), outer, variable("j"), inner, visits);
  EXPECT_EQ(run_main(), 0);
  // The inner loop leaves the iterator on its last element, so the outer
  // loop finds no further key after its first.
  EXPECT_STREQ(text_of(visits), "<a12");
}

TEST_F(Dispatch, NestedForInOverAnEmptyInnerArrayLeavesTheOuterLoopGoing) {
  Symbol* outer = array("outer");
  Symbol* inner = array("inner");
  for (const char* key : {"a", "b", "c"}) array_element(outer, constant(key));
  Value* visits = variable_value("visits");
  store_text(visits, "");
  // FIRSTKEY on an empty array leaves the iterator alone, so it still stands on the outer element
  // and the outer NEXTKEY finds b and then c.
  emit_nested_for_in(variable("k"), outer, variable("j"), inner, visits);
  run_main();
  EXPECT_STREQ(text_of(visits), "<a<b<c");
}

}  // namespace
