/*
 * Turns a linked list of instructions into text, one line per instruction, optionally with the
 * planned step and field notes after each. An instruction's opcode selects its row in the opcode
 * table, and the row's operand kinds decide how each operand is read and written. The planned
 * listing adds the entry of planned_steps for that instruction and marks the lines that an earlier
 * fused step already runs. Row lookup is a binary search, so sort_opcode_table must have run
 * before either listing is made.
 */
#include "exec/listing.h"

#include <string>

#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/opcode_table.h"
#include "exec/opcodes.h"
#include "exec/print_step.h"
#include "plan/steps.h"
#include "records/fields.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {
namespace {

// The tests go from the most specific identity to the least: null, then the shared values and
// alias table entries, recognised by address, then a value with an owner, and last a constant
// shown by its text. Because addresses are compared, a separate constant with the same contents as
// zero_value is still listed as quoted text.
std::string describe_value(Ref ref) {
  const Value* v = deref<Value>(ref);
  if (!v) return "null";
  if (v == zero_value) return "zero_value";
  if (v == one_value) return "one_value";
  if (v == range_state_value) return "range_state_value";
  if (v == subspec_value) return "subspec_value";
  for (int k = 0; k < kAliasCount; ++k) {
    if (alias_table[k] == v) return "alias " + std::to_string(k);
  }
  if (v->owner) return std::string("V(") + symbol_name(deref<Symbol>(v->owner)) + ")";
  return std::string("\"") + text_of(v) + "\"";
}

std::string describe_symbol(Ref ref) {
  const Symbol* s = deref<Symbol>(ref);
  return s ? symbol_name(s) : "null";
}

// A label gives an empty string here because its name and number lie across both operands;
// describe_instruction writes GOTO itself.
std::string describe_operand(uint8_t kind, const Operand& op) {
  switch (kind) {
    case kOperandValue:
      return describe_value(op.ref);
    case kOperandSymbol:
      return describe_symbol(op.ref);
    case kOperandSlot:
      return "slot " + std::to_string(op.raw);
    default:
      return "";
  }
}

std::string describe_instruction(const Instruction* in) {
  const char* name = opcode_name(in->opcode);
  std::string line = name ? name : "OPCODE " + std::to_string(in->opcode);
  const OpcodeRow* row = find_opcode_row(in->opcode);
  // An opcode without a row has no known operand kinds, so its operands are left unread. HALT and
  // NOP end here with their bare names, and an unknown number as, say, "OPCODE 99".
  if (!row) return line;
  if (in->opcode == GOTO) {
    // The label field holds three characters with no room for a terminator, so they are copied in
    // front of one before being appended as a string.
    char label[4] = {in->op1.label[0], in->op1.label[1], in->op1.label[2], '\0'};
    return line + " \"" + label + "\" " + std::to_string(in->op2.label_number);
  }
  // The table gives PUSH a VALUE operand, but a stack marker is a plain number. Both markers must
  // be caught before describe_operand would follow them as a reference.
  if (in->opcode == PUSH && in->op1.raw == kArgumentMarker) return line + " marker";
  if (in->opcode == PUSH && in->op1.raw == kRedirectMarker) return line + " redirect";
  if (row->kind1 != kOperandNone) line.append(" ").append(describe_operand(row->kind1, in->op1));
  if (row->kind2 != kOperandNone) line.append(", ").append(describe_operand(row->kind2, in->op2));
  return line;
}

// ORDER STEP: the names of enum Step, in its order.
constexpr const char* kStepNames[] = {
    "plain",
    "goto",
    "nop",
    "assign",
    "copy",
    "push",
    "pop",
    "call",
    "element",
    "concat",
    "arithmetic",
    "equal",
    "not-equal",
    "ordered",
    "match",
    "first-key",
    "next-key",
    "member",
    "element+pop",
    "element+pop+push",
    "element+pop+push+call",
    "element+pop+match",
    "truth-test",
    "truth-jump",
    "truth-held",
    "update",
    "bound-update",
    "range-read",
    "range-start-test",
    "append",
    "element+pop+push+push+call",
    "element+pop+push+push+push+call",
    "equal+truth",
    "not-equal+truth",
    "ordered+truth",
    "match+truth",
    "element+pop+match+truth",
    "assign+arithmetic",
    "assign-temporary",
    "assign+copy",
    "print",
    "push+element+pop+push+call",
    "push+element+pop+push+call+assign+update",
    "push+element+pop+push+call+assign+truth",
    "push+push+call",
    "push+push+call+assign+update",
    "push+push+call+assign+truth",
    "push+element+pop+push+push+call+assign+copy",
    "push+element+pop+push+push+call+assign+copy",
    "push+element+pop+push+push+push+call+assign+copy",
    "push+element+pop+push+push+call+assign+copy",
    "push+element+pop+push+push+push+call+assign+copy",
    "element+pop+match+truth-unread",
    "truth-held+push+element+pop+push+call+assign+update",
    "truth-held+push+element+pop+push+call+assign+truth",
    "push+element+pop+push+call+assign+arithmetic+update",
    "truth-held+push+element+pop+push+call+assign+arithmetic+update",
    "range-copy+range-read",
    "assign+arithmetic+equal+truth",
    "assign+arithmetic+equal+truth-unread",
    "list-end",
};
// This checks the number of names, not their order: two swapped entries would still compile and
// mislabel steps. Some fused steps share a name, so the listing alone doesn't tell them apart.
static_assert(sizeof kStepNames / sizeof kStepNames[0] == kLastStep + 1);

std::string step_name(uint8_t step) {
  // The bound keeps a step number beyond the table from reading past its end; such a step is shown
  // by its number.
  return step <= kLastStep ? kStepNames[step] : "step " + std::to_string(step);
}

// How many instructions after its own a fused step runs, as the dispatch
// loop's cases for them do.
int instructions_covered(const Instruction* in) {
  // The count leaves out the instruction the step starts at: ELEMENT, POP, PUSH, CALL as one step
  // gives 3. It follows list order, not the path of jumps, so a truth jump counts just the GOTO
  // after its ASSIGN, as the EQ it leads to lies elsewhere.
  const uint8_t step = planned_steps[ref_of(in)];
  switch (step) {
    case kStepElementPop:
    case kStepTruthJump:
    case kStepRangeStartTest:
    case kStepAssignArithmetic:
    case kStepResultCopy:
      return 1;
    case kStepElementPopPush:
    case kStepElementPopMatch:
    case kStepTruthTest:
    case kStepTruthHeld:
    case kStepAssignArithmeticCopy:
    case kStepBoundAssignArithmeticCopy:
    case kStepAppend:
      return 2;
    case kStepElementPopPushCall:
      return 3;
    case kStepRangeRead:
    case kStepEqualTested:
    case kStepNotEqualTested:
    case kStepOrderedTested:
    case kStepMatchTested:
      // Six instructions follow the comparison, those that form its truth value and test it.
      // Longer steps build on this: a tested lent length has 4 up to its CALL, 1 for the ASSIGN, 1
      // for the comparison and these 6, which makes 12.
      return 6;
    case kStepElementFirstOfTwo:
      return 4;
    case kStepElementFirstOfThree:
      return 5;
    case kStepElementPopMatchTested:
    case kStepElementPopMatchGiven:
    case kStepArithmeticTested:
    case kStepArithmeticGiven:
      return 8;
    case kStepPrintStatement:
      // Here the length comes from examining the instructions again, and it is 0 when they don't
      // have the shape of a print statement or a jump lands inside it.
      return print_statement_length(in);
    case kStepLentLength:
      return 4;
    case kStepLentLengthUpdate:
      return 8;
    case kStepLentLengthTested:
      return 12;
    case kStepValueLength:
      return 2;
    case kStepValueLengthUpdate:
      return 6;
    case kStepValueLengthTested:
      return 10;
    case kStepLentIndexCopy:
    case kStepLentSubstrOfTwoCopy:
    case kStepLentSplitOfTwoCopy:
      return 7;
    case kStepLentSubstrOfThreeCopy:
    case kStepLentSplitOfThreeCopy:
      return 8;
    case kStepHeldLentLengthUpdate:
      return 11;
    case kStepHeldLentLengthTested:
      return 15;
    case kStepLentLengthSumUpdate:
      return 9;
    case kStepHeldLentLengthSumUpdate:
      return 12;
    default:
      return 0;
  }
}

// `covering` names the fused step that runs `in` along with the
// instruction it starts at, if one does; `in` keeps a step of its own for
// when a jump lands on it.
std::string describe_plan(const Instruction* in, const char* covering) {
  std::string plan = " | " + step_name(planned_steps[ref_of(in)]);
  if (covering) plan.append(" (in ").append(covering).append(")");
  const FieldNotes notes = field_notes_of(in);
  // A negative field number means there is no field note to show, so the line ends after the step.
  // Otherwise it goes on as, for example, " | $2 text lent".
  if (notes.field < 0) return plan;
  plan += " | $" + std::to_string(notes.field);
  plan += notes.number_read ? " number" : " text";
  if (notes.read_in_place) plan += " lent";
  return plan;
}

}  // namespace

const char* opcode_name(uint16_t opcode) {
  // The opcode numbers have gaps, running to 25 and then on from 276, so a switch serves better
  // than a table indexed by opcode.
  switch (opcode) {
    case HALT:
      return "HALT";
    case ASSIGN:
      return "ASSIGN";
    case PUSH:
      return "PUSH";
    case POP:
      return "POP";
    case CALL:
      return "CALL";
    case RESERVED:
      return "RESERVED";
    case ADD:
      return "ADD";
    case SUB:
      return "SUB";
    case DIV:
      return "DIV";
    case MUL:
      return "MUL";
    case MOD:
      return "MOD";
    case CONCAT:
      return "CONCAT";
    case ELEMENT:
      return "ELEMENT";
    case GOTO:
      return "GOTO";
    case EQ:
      return "EQ";
    case NE:
      return "NE";
    case GE:
      return "GE";
    case LE:
      return "LE";
    case LT:
      return "LT";
    case GT:
      return "GT";
    case COPY:
      return "COPY";
    case FIRSTKEY:
      return "FIRSTKEY";
    case NEXTKEY:
      return "NEXTKEY";
    case NOP:
      return "NOP";
    case MEMBER:
      return "MEMBER";
    case NEXT:
      return "NEXT";
    case EXIT:
      return "EXIT";
    case MATCHOP:
      return "MATCHOP";
    case BITAND:
      return "BITAND";
    case BITOR:
      return "BITOR";
    case BITXOR:
      return "BITXOR";
  }
  return nullptr;
}

std::string list_instructions(const Instruction* head) {
  std::string listing;
  for (const Instruction* in = head; in; in = deref<Instruction>(in->next)) {
    listing += describe_instruction(in);
    listing += '\n';
    // HALT is listed before the loop stops. A null head gives an empty string, and a list without
    // HALT ends at its null link.
    if (in->opcode == HALT) break;
  }
  return listing;
}

std::string list_planned_instructions(const Instruction* head) {
  std::string listing;
  std::string covering;
  int covered = 0;
  for (const Instruction* in = head; in; in = deref<Instruction>(in->next)) {
    // `covering` keeps the name of the last step after its count has run out, so it is passed on
    // only while `covered` is not zero.
    listing += describe_instruction(in) + describe_plan(in, covered ? covering.c_str() : nullptr);
    listing += '\n';
    if (covered) {
      // Inside a fused step only the count goes down; the instruction's own planned step is
      // printed but opens no new span. After an ELEMENT that covers 3, the next three lines carry
      // its name, and the fourth starts afresh.
      --covered;
    } else {
      const uint8_t step = planned_steps[ref_of(in)];
      covered = instructions_covered(in);
      covering = step_name(step);
    }
    if (in->opcode == HALT) break;
  }
  return listing;
}

}  // namespace quib
