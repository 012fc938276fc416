// Translation of items, patterns and statements: each function is the
// action of one grammar rule. Label numbers that cross rules are passed in
// and returned, as the parser carries them in its semantic values.
#pragma once

#include "parser/emit.h"
#include "parser/semantic_value.h"

namespace quib {

// Items and patterns.
/// pattern → empty: a temporary that holds 1.
Value* translate_main_pattern();
/// pattern → BEGIN or END: the item's code goes to a new list of that kind.
Value* translate_section_pattern(Section which);
Value* translate_expression_pattern(Value* start, int range_number);
int translate_range_mark();
int translate_range_tail(int range_number, Value* end);
/// Between the pattern and the block: skip the action when the pattern fails.
int translate_action_mark(Value* pattern);
void translate_item(int item_number);

// Simple statements.
void translate_expression_statement(Value* expression);
void translate_next();
void translate_exit();
void translate_break();
void translate_continue();

// Conditions of if, while and for.
int translate_condition_mark();
Symbol* translate_in_array(const char* name);
/// False goes to "TFL": EQ against 0, or MEMBER when `array` is given.
int translate_condition(int n, Value* expression, Symbol* array);

void translate_if(int n);
void translate_else_mark(int n);
void translate_if_else(int n);
void translate_while_mark(int n);
void translate_while(int n);
void translate_for_increment_mark(int n, Value* initialisation);
void translate_for_body_mark(int n, Value* increment);
void translate_for(int n);
int translate_for_in_mark(const char* variable, const char* array);
void translate_for_in(int n);

}  // namespace quib
