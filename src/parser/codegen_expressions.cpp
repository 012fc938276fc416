/*
 * Emits the instructions of each expression rule and hands back the VALUE that will hold the
 * result at run time, so a caller passes one result on as the next operand. Results are constants,
 * lvalues or temporaries; elements and fields are reached through the alias of a binding slot. An
 * operand is released only once the last instruction that reads it is emitted, or its temporary or
 * slot could be reused too early. A call is open_call, translate_argument for each argument, then
 * translate_call, which share argument_counts and the pending list.
 */
#include "parser/codegen_expressions.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/builtin_table.h"
#include "driver/exit.h"
#include "exec/eval_stack.h"
#include "exec/executor.h"
#include "exec/opcodes.h"
#include "parser/codegen_messages.h"
#include "parser/codegen_names.h"
#include "parser/codegen_operands.h"
#include "parser/emit.h"
#include "plan/shapes.h"
#include "regex/regex.h"
#include "runtime/limits.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"
#include "scanner/scanner.h"

namespace quib {
namespace {

// Arguments counted per open call, print or printf, innermost last.
std::vector<int> argument_counts;

// A call outside the counts its row gives would make the function take its
// missing arguments from below its own marker.
void check_argument_count(const Symbol* function, int count) {
  // A function with no row, or a row marked kUncheckedCount, passes with any count; otherwise both
  // bounds are inclusive.
  const BuiltinEntry* row = builtin_of(function);
  if (!row || row->most_arguments == kUncheckedCount) return;
  if (count < row->fewest_arguments || count > row->most_arguments)
    fatal_errorf(kMsgWrongArgumentCount, row->name);
}

Value* constant_with_number(float x) { return set_number(new_value(), x); }

int increment_opcode(const char* incdec) { return std::strcmp(incdec, "++") == 0 ? ADD : SUB; }

// ELEMENT array, subscript; POP slot n. The subscript is used up by
// ELEMENT, so its slot is free again before the new one is taken.
Value* bind_element(Symbol* array, Value* subscript) {
  lays_down(Shape::kElementPop);
  emit(ELEMENT, op_symbol(array), op_value(subscript));
  release_value(subscript);
  // The slot stays marked until the alias is consumed. In a[$1], the slot of $1 is free again
  // here, while the slot of a's element is held for the instruction that will use it.
  int slot = take_binding_slot(true);
  emit(POP, op_slot(slot), op_none());
  return alias_table[slot];
}

// The tail of every truth value: after a conditional instruction, T gets
// `when_set` if the flag is set and `otherwise` if not.
void emit_truth_value(Symbol* t, const char* set_label, const char* end_label, int n,
                      Value* when_set, Value* otherwise) {
  lays_down(Shape::kTruthJump);
  lays_down(Shape::kTruthTest);
  lays_down(Shape::kTestedTruthValue);
  // This GOTO must directly follow the conditional instruction, since it runs only when the flag
  // is set. With the flag clear, control falls into the `otherwise` ASSIGN and the second GOTO
  // skips the other one.
  emit_goto(set_label, n);
  emit(ASSIGN, op_symbol(t), op_value(otherwise));
  emit_goto(end_label, n);
  make_label(set_label, n);
  emit(ASSIGN, op_symbol(t), op_value(when_set));
  make_label(end_label, n);
}

}  // namespace

Value* translate_string(const char* token) {
  const char quote = token[0];
  const char* end = std::strchr(token + 1, quote);
  // A literal with no closing quote runs to the end of the token.
  if (!end) end = token + std::strlen(token);
  std::string text;
  for (const char* p = token + 1; p < end; ++p) {
    if (*p != '\\' || p + 1 == end) {
      text += *p;  // a backslash that ends the literal stands for itself
      continue;
    }
    switch (*++p) {
      case 't':
        text += '\t';
        break;
      case 'f':
        text += '\f';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      default:
        text += *p;
    }
  }
  Value* v = new_value();
  store_text(v, text.data(), text.size());
  scan_number(v);
  return v;
}

// The constant has only float precision: 16777217 is stored as 16777216.
Value* translate_number(const char* token) {
  return constant_with_number(std::strtof(token, nullptr));
}

Value* translate_hex_number(const char* token) {
  // Sixteen bits are kept and then read as signed: 0xFFFF gives -1, 0x8000 gives -32768, and of
  // 0x12345 only 0x2345 remains.
  uint16_t bits = 0;
  for (const char* p = token + 2; *p; ++p) {
    // Setting bit 0x20 folds A-F onto a-f, so both cases give 10 to 15.
    int digit = *p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10;
    bits = static_cast<uint16_t>(bits * 16 + digit);
  }
  return constant_with_number(static_cast<int16_t>(bits));
}

Value* translate_array_element(const char* name, Value* subscript) {
  return bind_element(array_named(name), subscript);
}

Value* translate_field(Value* index) { return bind_element(field_array, index); }

// For a[i, j, k] this runs twice: the first result, i SUBSPEC j, comes back as `list` and is
// copied into a second temporary before k is joined. The old list is released only after that copy
// is emitted.
Value* translate_subscript_part(Value* list, Value* part) {
  Symbol* t = new_temporary();
  emit(ASSIGN, op_symbol(t), op_value(list));
  emit(CONCAT, op_value(symbol_value(t)), op_value(subspec_value));
  emit(CONCAT, op_value(symbol_value(t)), op_value(part));
  release_value(list);
  release_value(part);
  return symbol_value(t);
}

// The variable changes first and is copied afterwards: with x at 5, ++x leaves 6 in both x and t.
// As the result lives in t, an element's slot is free once the copy is emitted.
Value* translate_pre_increment(const char* incdec, Value* lvalue) {
  Symbol* t = new_temporary();
  emit(increment_opcode(incdec), op_value(lvalue), op_value(one_value));
  emit(ASSIGN, op_symbol(t), op_value(lvalue));
  consume_operand(lvalue);
  return symbol_value(t);
}

// The copy comes before the change, so with x at 5 the result t is 5 and x becomes 6. Swapping the
// two emits would turn this into the pre-increment.
Value* translate_post_increment(Value* lvalue, const char* incdec) {
  Symbol* t = new_temporary();
  emit(ASSIGN, op_symbol(t), op_value(lvalue));
  emit(increment_opcode(incdec), op_value(lvalue), op_value(one_value));
  consume_operand(lvalue);
  return symbol_value(t);
}

int translate_assign_operator(const char* token) {
  in_print = 1;
  // Three token bytes are mapped to their opcodes here; any other first byte is passed on as the
  // opcode itself, so the scanner's token bytes and those opcodes must agree.
  switch (static_cast<unsigned char>(token[0])) {
    case 36:
      return BITAND;
    case 37:
      return BITOR;
    case 38:
      return BITXOR;
    default:
      return static_cast<unsigned char>(token[0]);  // COPY, ADD, SUB, MUL, DIV, MOD
  }
}

void end_newline_mode() { in_print = 0; }

Value* translate_assignment(Value* lvalue, int operation, Value* expression) {
  if (operation == COPY) {
    // After an expression that ended in an ASSIGN into a temporary.
    lays_down(Shape::kResultCopy);
    emit(COPY, op_value(lvalue), op_value(expression));
  } else {
    // The operation works on a temporary, and the lvalue is written once, at the end: x += 3 with
    // x at 5 makes t 5, then 8, then copies 8 to x.
    Symbol* t = new_temporary();
    lays_down(Shape::kUpdate);
    emit(ASSIGN, op_symbol(t), op_value(lvalue));
    emit(static_cast<uint16_t>(operation), op_value(symbol_value(t)), op_value(expression));
    emit(COPY, op_value(lvalue), op_value(symbol_value(t)));
    release_value(symbol_value(t));
  }
  release_value(expression);
  // The lvalue is the result, so it is not released here; the slot of an element stays marked
  // until the code that uses the assignment's value consumes it.
  return lvalue;
}

Value* translate_arithmetic(int opcode, Value* left, Value* right) {
  Value* result = left;
  // The opcode overwrites its first operand, so a variable or constant is copied first, while a
  // temporary is reused. For 10 - 3 - 2 the first call makes t 10, then 7; the second finds t
  // temporary and leaves 5 in it.
  if (!is_temporary(left)) {
    Symbol* t = new_temporary();
    lays_down(Shape::kAssignArithmetic);
    emit(ASSIGN, op_symbol(t), op_value(left));
    consume_operand(left);
    result = symbol_value(t);
  }
  emit(static_cast<uint16_t>(opcode), op_value(result), op_value(right));
  release_value(right);
  return result;
}

// Unlike translate_arithmetic, this copies even a temporary left operand into a new one, so `left`
// must stay reserved until the ASSIGN is emitted.
Value* translate_concatenation(Value* left, Value* right) {
  Symbol* t = new_temporary();
  emit(ASSIGN, op_symbol(t), op_value(left));
  emit(CONCAT, op_value(symbol_value(t)), op_value(right));
  release_value(right);
  release_value(left);
  return symbol_value(t);
}

// Both labels share the fresh number n, which keeps them apart from those of other comparisons.
// For 3 < 5 the flag is set, the GOTO to RLS runs and t gets 1.
Value* translate_comparison(const char* relop, Value* left, Value* right) {
  int n = new_label_number();
  Symbol* t = new_temporary();
  emit(static_cast<unsigned char>(relop[0]), op_value(left), op_value(right));
  emit_truth_value(t, "RLS", "RLX", n, one_value, zero_value);
  release_value(left);
  release_value(right);
  return symbol_value(t);
}

void begin_regex_operand() {
  regex_allowed = 1;
  regex_operand = true;
}

Value* translate_match(Value* subject, Value* regex, bool negated) {
  int n = new_label_number();
  lays_down(Shape::kElementPopMatch);
  emit(MATCHOP, op_value(subject), op_value(regex));
  Symbol* t = new_temporary();
  // Negation swaps the two constants and leaves the jumps alone: a match sets the flag, which
  // yields 1 for ~ and 0 for !~.
  emit_truth_value(t, "MTS", "MTF", n, negated ? zero_value : one_value,
                   negated ? one_value : zero_value);
  release_value(subject);
  // The right side may have been no literal, in which case translate_regex did not clear the flag;
  // left set, it would turn a later stand-alone literal into a bare pattern.
  regex_operand = false;
  return symbol_value(t);
}

Value* translate_not(Value* operand) {
  int n = new_label_number();
  Symbol* t = new_temporary();
  lays_down(Shape::kTruthTest);
  // Comparing with zero is itself the negation: for !0 the relation holds and t gets 1, for !5 it
  // fails and t gets 0.
  emit(EQ, op_value(operand), op_value(zero_value));
  emit_truth_value(t, "NTS", "NTX", n, one_value, zero_value);
  release_value(operand);
  return symbol_value(t);
}

void allow_regex() { regex_allowed = 1; }

Value* translate_and(Value* left, Value* right) {
  int n = new_label_number();
  Symbol* t = new_temporary();
  regex_allowed = 0;
  lays_down(Shape::kTruthTest);
  lays_down(Shape::kTruthJump);
  // Either operand equal to zero jumps to ANF. With 2 && 0 the first GOTO is passed over, the
  // second is taken and t gets 0; with both nonzero, control falls through to the ASSIGN of 1.
  emit(EQ, op_value(left), op_value(zero_value));
  emit_goto("ANF", n);
  emit(EQ, op_value(right), op_value(zero_value));
  emit_goto("ANF", n);
  emit(ASSIGN, op_symbol(t), op_value(one_value));
  emit_goto("ANS", n);
  make_label("ANF", n);
  emit(ASSIGN, op_symbol(t), op_value(zero_value));
  make_label("ANS", n);
  release_value(left);
  release_value(right);
  return symbol_value(t);
}

Value* translate_or(Value* left, Value* right) {
  int n = new_label_number();
  regex_allowed = 0;
  Symbol* t = new_temporary();
  lays_down(Shape::kTruthTest);
  lays_down(Shape::kTruthJump);
  emit(EQ, op_value(left), op_value(zero_value));
  emit_goto("ORF", n);
  // Reached only when the GOTO above was not taken, so a nonzero left side goes straight to 1.
  // With 0 || 3 control goes to ORF, the second test fails and control falls into ORS, giving 1.
  emit_goto("ORS", n);
  make_label("ORF", n);
  emit(EQ, op_value(right), op_value(zero_value));
  emit_goto("ORG", n);
  make_label("ORS", n);
  emit(ASSIGN, op_symbol(t), op_value(one_value));
  emit_goto("ORX", n);
  make_label("ORG", n);
  emit(ASSIGN, op_symbol(t), op_value(zero_value));
  make_label("ORX", n);
  release_value(left);
  release_value(right);
  return symbol_value(t);
}

Value* translate_regex(const char* token) {
  // The literal comes with both slashes; one still open at the end of the
  // text has only the first.
  std::string body(token[0] ? token + 1 : token);
  if (!body.empty() && body.back() == '/') body.pop_back();
  const char* compiled = compile_regex(body.c_str());
  // The compiler has reported the fault; nothing of the program may run.
  if (!compiled) shut_down(kExitFailure);
  Value* pattern = new_value();
  store_text(pattern, compiled);
  // The flag serves one literal: the compiled pattern itself is returned and no code is emitted
  // for it.
  if (regex_operand) {
    regex_operand = false;
    return pattern;
  }
  int n = new_label_number();
  Symbol* t = new_temporary();
  lays_down(Shape::kElementPopMatch);
  emit(ELEMENT, op_symbol(field_array), op_value(zero_value));
  // The slot need not await a use, because the MATCHOP that reads the alias is emitted before
  // another slot can be taken.
  int slot = take_binding_slot(false);
  emit(POP, op_slot(slot), op_none());
  emit(MATCHOP, op_value(alias_table[slot]), op_value(pattern));
  emit_truth_value(t, "PTS", "PTF", n, one_value, zero_value);
  return symbol_value(t);
}

// The marker goes on the run-time stack, and the null entry does the same job on the translator's
// pending list, so a nested call's arguments stay separate from the outer one's.
void open_call() {
  emit(PUSH, op_raw(kArgumentMarker), op_none());
  push_pending(nullptr);
  begin_argument_count();
}

void translate_argument(Value* argument) {
  lays_down(Shape::kElementPopPush);
  lays_down(Shape::kElementFirstArgumentCall);
  emit(PUSH, op_value(argument), op_none());
  consume_operand(argument);
  // A temporary stays reserved until the CALL is emitted, or the code of a later argument could
  // overwrite it.
  if (is_temporary(argument)) push_pending(argument);
  if (!argument_counts.empty()) ++argument_counts.back();
}

Value* translate_call(const SemanticValue& name) {
  // A function name that takes a pattern sets this flag, and an argument list without a literal
  // would leave it set.
  regex_operand = false;
  int count = argument_counts.empty() ? 0 : argument_counts.back();
  end_argument_count();
  Symbol* f = name.symbol;
  if (f->kind == kKindArray) fatal_error(kMsgUndefinedFunction);
  if (f->kind != kKindFunction) fatal_error(kMsgInvalidCall);
  check_argument_count(f, count);
  lays_down(Shape::kElementPopPushCall);
  lays_down(Shape::kElementFirstArgumentCall);
  emit(CALL, op_symbol(f), op_none());
  Symbol* t = new_temporary();
  // The result moves into a temporary of its own, so the two results in f(x) + g(y) do not share
  // one place.
  emit(ASSIGN, op_symbol(t), op_value(rv_value()));
  release_pending();
  return symbol_value(t);
}

// Counts nest with the calls: in f(a, g(b, c)) the stack is 1, 2 before g closes; g's count is
// popped, and g's result then raises f's count to 2.
void begin_argument_count() { argument_counts.push_back(0); }

void end_argument_count() {
  if (!argument_counts.empty()) argument_counts.pop_back();
}

}  // namespace quib
