/*
 * Lays out the control flow of items, conditions and loops as labels and GOTOs. A condition is
 * compared with zero and followed by a GOTO that runs only when the relation holds, so the jump
 * leads to the false path. The mark functions return a label number that the caller hands to the
 * later functions of the same statement. in_range, in_section and range_number carry an item's
 * state from its pattern to translate_item, and two stacks hold the jump targets of open loops.
 */
#include "parser/codegen_statements.h"

#include <cstring>
#include <vector>

#include "driver/exit.h"
#include "exec/eval_stack.h"
#include "exec/opcodes.h"
#include "parser/codegen_names.h"
#include "parser/codegen_operands.h"
#include "plan/shapes.h"
#include "runtime/limits.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"
#include "scanner/scanner.h"

namespace quib {
namespace {

bool in_section = false;  // a BEGIN or END item is being translated
bool in_range = false;    // from a range's range_tail to the end of its item
// Label number of the current range, kept here because translate_action_mark returns 0 for a range
// item.
int range_number = 0;

struct LoopTarget {
  const char* label;
  int number;
};
// Where break and continue jump: the innermost loop on top. The stacks grow
// with the nesting, so loops may nest to any depth.
std::vector<LoopTarget> break_targets;
// Pushed and popped together with break_targets, so both have the same depth.
std::vector<LoopTarget> continue_targets;

void enter_loop(LoopTarget on_continue, LoopTarget on_break) {
  continue_targets.push_back(on_continue);
  break_targets.push_back(on_break);
}

void leave_loop() {
  continue_targets.pop_back();
  break_targets.pop_back();
}

// Gives an item without a condition a value of 1, so translate_action_mark can emit the same test
// for it as for other patterns.
Value* pattern_that_holds_one() {
  Symbol* t = new_temporary();
  lays_down(Shape::kTruthTest);
  emit(ASSIGN, op_symbol(t), op_value(one_value));
  return symbol_value(t);
}

}  // namespace

Value* translate_main_pattern() { return pattern_that_holds_one(); }

Value* translate_section_pattern(Section which) {
  // Comes before the first emit, and translate_item calls end_section after the AWK label, so the
  // whole item lies between the two.
  begin_section(which);
  in_section = true;
  return pattern_that_holds_one();
}

Value* translate_expression_pattern(Value* start, int n) {
  if (in_range) {
    range_number = n;
    lays_down(Shape::kTruthTest);
    // Reached after each further record is read: state 0 means the range goes on and the action
    // runs, state 1 that its end was found. The first record enters at RNZ instead, where the
    // start pattern decides.
    emit(EQ, op_value(range_state_value), op_value(zero_value));
    emit_goto("RNS", n);
    emit_goto("AWK", n);
    make_label("RNZ", n);
    emit(EQ, op_value(start), op_value(zero_value));
    emit_goto("AWK", n);
    emit_goto("RNS", n);
  }
  return start;
}

int translate_range_mark() {
  int n = new_label_number();
  // Jumps over the end pattern, whose code follows here in program order but runs only after the
  // action, through RNT.
  emit_goto("RNZ", n);
  make_label("RNT", n);
  return n;
}

int translate_range_tail(int n, Value* end) {
  in_range = true;
  lays_down(Shape::kTruthTest);
  // The end is tested on the record the action has just handled, before getline replaces it, so a
  // range can start and end on one record.
  emit(EQ, op_value(end), op_value(zero_value));
  emit_goto("RTA", n);
  emit(COPY, op_value(range_state_value), op_value(one_value));
  emit_goto("RTB", n);
  make_label("RTA", n);
  emit(COPY, op_value(range_state_value), op_value(zero_value));
  make_label("RTB", n);
  emit(PUSH, op_raw(kArgumentMarker), op_none());
  emit(CALL, op_symbol(lookup_symbol("getline")), op_none());
  emit(EQ, op_value(rv_value()), op_value(zero_value));
  emit_goto("AWK", n);
  release_value(end);
  return n;
}

int translate_action_mark(Value* pattern) {
  int n = 0;
  if (in_range) {
    make_label("RNS", range_number);
  } else {
    n = new_label_number();
    lays_down(Shape::kTruthTest);
    emit(EQ, op_value(pattern), op_value(zero_value));
    emit_goto("AWK", n);
  }
  regex_allowed = 0;
  // A range's start value is read at RNZ, after the end pattern's code, so its temporary has to
  // stay reserved until now.
  release_value(pattern);
  return n;
}

void translate_item(int item_number) {
  if (in_range) {
    // After the action, control returns to the end test; AWK lies behind this jump and is the way
    // out.
    emit_goto("RNT", range_number);
    make_label("AWK", range_number);
  } else {
    make_label("AWK", item_number);
    if (in_section) {
      end_section();
      in_section = false;
    }
  }
  in_range = false;
  regex_allowed = 1;
}

// The value goes unused, but its temporary or slot must be given back, as after x++ or a[1] = 2.
void translate_expression_statement(Value* expression) { release_value(expression); }

void translate_next() { emit(NEXT, op_none(), op_none()); }

void translate_exit() { emit(EXIT, op_none(), op_none()); }

void translate_break() {
  // Without an open loop there is no target, and back() on an empty vector is undefined.
  if (break_targets.empty()) fatal_error(kMsgBreakOutOfContext);
  emit_goto(break_targets.back().label, break_targets.back().number);
}

void translate_continue() {
  if (continue_targets.empty()) fatal_error(kMsgContinueOutOfContext);
  emit_goto(continue_targets.back().label, continue_targets.back().number);
}

int translate_condition_mark() {
  int n = new_label_number();
  // Placed before the condition's code so that a loop evaluates it again on each pass.
  make_label("TST", n);
  return n;
}

Symbol* translate_in_array(const char* name) { return array_named(name); }

int translate_condition(int n, Value* expression, Symbol* array) {
  if (array) {
    emit(MEMBER, op_value(expression), op_symbol(array));
  } else {
    lays_down(Shape::kTruthTest);
    emit(EQ, op_value(expression), op_value(zero_value));
  }
  // Serves both tests, so a set flag means the condition is false, after MEMBER as after EQ.
  emit_goto("TFL", n);
  release_value(expression);
  return n;
}

void translate_if(int n) { make_label("TFL", n); }

void translate_else_mark(int n) {
  // Must precede the TFL label: it takes the true branch past the else part.
  emit_goto("IFX", n);
  make_label("TFL", n);
}

void translate_if_else(int n) { make_label("IFX", n); }

void translate_while_mark(int n) { enter_loop({"TST", n}, {"TFL", n}); }

void translate_while(int n) {
  emit_goto("TST", n);
  make_label("TFL", n);
  leave_loop();
}

void translate_for_increment_mark(int n, Value* initialisation) {
  // The increment's code stands before the body's, so jumps restore the order: TST, FRB, FRI, then
  // TST again. continue goes to FRI and therefore still runs the increment.
  emit_goto("FRB", n);
  make_label("FRI", n);
  enter_loop({"FRI", n}, {"TFL", n});
  release_value(initialisation);
}

void translate_for_body_mark(int n, Value* increment) {
  emit_goto("TST", n);
  make_label("FRB", n);
  release_value(increment);
}

void translate_for(int n) {
  emit_goto("FRI", n);
  make_label("TFL", n);
  leave_loop();
}

int translate_for_in_mark(const char* variable_name, const char* array_name) {
  int n = new_label_number();
  enter_loop({"LNX", n}, {"LAX", n});
  Symbol* array = install_symbol(array_name, false);
  Symbol* variable = loop_variable_named(variable_name);
  emit(FIRSTKEY, op_symbol(variable), op_symbol(array));
  // Taken when FIRSTKEY finds no key, so an empty array skips the body. Otherwise the next GOTO
  // passes over NEXTKEY, which would lose the first key.
  emit_goto("LAX", n);
  emit_goto("LBD", n);
  make_label("LNX", n);
  emit(NEXTKEY, op_symbol(variable), op_symbol(array));
  emit_goto("LAX", n);
  make_label("LBD", n);
  return n;
}

void translate_for_in(int n) {
  emit_goto("LNX", n);
  make_label("LAX", n);
  leave_loop();
}

}  // namespace quib
