// Translation of expressions: each function is the action of one grammar
// rule. It emits the rule's instructions after those of its operands and
// returns the VALUE that holds the result when that code has run.
#pragma once

#include "parser/semantic_value.h"

namespace quib {

// Constants: a fresh VALUE for every occurrence, never shared or released.
Value* translate_string(const char* token);
Value* translate_number(const char* token);
Value* translate_hex_number(const char* token);

// Element references: ELEMENT and POP into the next binding slot; the
// result is the alias of that slot.
Value* translate_array_element(const char* name, Value* subscript);
Value* translate_field(Value* index);
/// a[i, j]: the parts joined by SUBSPEC.
Value* translate_subscript_part(Value* list, Value* part);

/// The INCDEC token gives ADD for "++" and SUB for "--".
Value* translate_pre_increment(const char* incdec, Value* lvalue);
Value* translate_post_increment(Value* lvalue, const char* incdec);

/// The operation an ASSIGNOP token carries; a newline now ends the line.
int translate_assign_operator(const char* token);
/// optional_newline → empty: the newline is no longer a token.
void end_newline_mode();
Value* translate_assignment(Value* lvalue, int operation, Value* expression);

/// ADD, SUB, MUL, DIV, MOD, BITAND, BITOR, BITXOR.
Value* translate_arithmetic(int opcode, Value* left, Value* right);
Value* translate_concatenation(Value* left, Value* right);
/// The RELOP token's first byte is the comparison opcode.
Value* translate_comparison(const char* relop, Value* left, Value* right);

/// match_mark, nomatch_mark: the literal after ~ or !~ is an operand.
void begin_regex_operand();
Value* translate_match(Value* subject, Value* regex, bool negated);
Value* translate_not(Value* operand);
/// and_mark, or_mark: a literal may follow && and ||.
void allow_regex();
Value* translate_and(Value* left, Value* right);
Value* translate_or(Value* left, Value* right);
/// regex → ERE: the compiled pattern, or a match against the current record.
Value* translate_regex(const char* token);

/// call_open: the argument marker.
void open_call();
/// One argument of a call, a print or a printf.
void translate_argument(Value* argument);
Value* translate_call(const SemanticValue& name);

/// Counting the arguments of print and printf, whose lists are no calls.
void begin_argument_count();
void end_argument_count();

}  // namespace quib
