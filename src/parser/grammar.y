/* The grammar of the dialect, with the translation action of every rule.
 *
 * There is no syntax tree: each action emits code as its rule is reduced,
 * so the order of reductions is the order of the generated code. Every
 * action is one call into the code generator (codegen_*.h); the rules are
 * numbered as the dialect's grammar numbers them.
 *
 * Marker rules (names ending in _mark, and assign_operator) set scanner
 * modes that must apply to the very next token, so each must be reduced
 * before that token is read. Bison's yacc skeleton reads a lookahead only
 * in states that need one: a state whose only action is a reduction
 * reduces by default without reading. In the report (grammar.output) each
 * state that completes action_mark, range_mark, match_mark, nomatch_mark,
 * and_mark, or_mark, else_mark, condition_mark, while_mark,
 * for_increment_mark, for_body_mark, for_in_mark, print_mark, printf_mark
 * or assign_operator has "$default reduce" as its single action. Keep it
 * so when changing the grammar. name (rule 57), optional_newline -> empty
 * (rule 16) and printf_format_mark (rule 109) are reduced with the next
 * token already read, and what they set applies to the token after it.
 *
 * Several conflicts are settled by precedence; every one of them decides
 * the generated code (see the declarations below). The remaining LALR
 * effect is deliberate: the state after "expression_list COMMA expression"
 * is shared by calls and print lists, so a token that may start the next
 * statement after a print list also ends a later element of a call's list.
 */
%require "3.0"
%expect 0
%define api.token.prefix {TOK_}
%define api.value.type {quib::SemanticValue}

%code requires {
#include "parser/semantic_value.h"
}

%code {
#include "parser/grammar_support.h"

using namespace quib;

static int yylex() { return read_token(&yylval); }
static void yyerror(const char*) { report_syntax_error(); }
}

/* ORDER TOKENS: the numbers of scanner/tokens.h. */
%token NUMBER 257 HEXNUMBER 258 IF 259 IN 260 FOR 262 BREAK 263 CONTINUE 264
%token BEGIN 265 END 266 PRINT 267 PRINTF 268 STRING 269 WHILE 270 INCDEC 271
%token NOT 272 COMMA 273 SEMICOLON 274 NAME 275 NEXT 276 NEWLINE 277 EXIT 279
%token AND 281 OR 282 RELOP 283 REDIRECT 284 ASSIGNOP 285 NOMATCH 286
%token MATCHOP 287 PLUS 288 MINUS 289 MULTIPLY 290 DIVIDE 291 BITAND 292
%token BITOR 293 BITXOR 294 MODULO 295 LPAREN 296 RPAREN 297 LBRACKET 298
%token RBRACKET 299 LBRACE 300 RBRACE 301 DOLLAR 304 ELSE 305 ERE 306

/* From the loosest to the tightest. LOWEST marks the rules that give way
 * to any shift: an lvalue takes a following INCDEC or ASSIGNOP, a name a
 * following LPAREN (a call), the first element of a list, a printf format,
 * a redirection target and an assignment's right side extend as far as
 * they can, and ELSE binds to the nearest IF.
 *
 * Concatenation is the tightest binary operator, so the tokens that start
 * an operand sit on its level: "a + b c" shifts into "b c", "a b c" and
 * "a b + c" reduce "a b" first. NOT and DOLLAR take the shortest operand
 * (UNARY above every operand start), except that INCDEC always shifts: it
 * starts a pre-increment ("$1++" is "$1" then "++" with no lvalue). COMMA
 * above all operand starts ends a later element of a list before a
 * further operand ("print a, b c" is two statements); an expression
 * statement ends the same way ("x = 1", a line break, "y = 2" are two
 * statements, as are "a" and "b" in "{ a b }").
 */
%precedence LOWEST
%left AND OR
%left RELOP
%left MATCHOP NOMATCH
%left PLUS MINUS
%left MULTIPLY DIVIDE
%left MODULO BITAND BITOR BITXOR
%left CONCAT NAME NUMBER HEXNUMBER STRING ERE LPAREN NOT DOLLAR
%precedence UNARY
%precedence INCDEC ASSIGNOP NEWLINE
%left COMMA
%precedence ELSE

%start program

%%

/* Rules 1 to 66: items, patterns and expressions. */
/* 1 */ program: %empty ;
/* 2 */ program: program item ;
/* 3 */ action_mark: %empty { $$.number = translate_action_mark($0.value); } ;
/* 4 */ item: pattern action_mark block { translate_item($2.number); } ;
/* 5 */ pattern: %empty { $$.value = translate_main_pattern(); } ;
/* 6 */ pattern: BEGIN { $$.value = translate_section_pattern(Section::kBegin); } ;
/* 7 */ pattern: END { $$.value = translate_section_pattern(Section::kEnd); } ;
/* 8 */ pattern: expression_pattern ;
/* 9 */ expression_pattern: expression range_tail
          { $$.value = translate_expression_pattern($1.value, $2.number); } ;
/* 10 */ range_tail: %empty { $$.number = 0; } ;
/* 11 */ range_mark: %empty { $$.number = translate_range_mark(); } ;
/* 12 */ range_tail: COMMA range_mark expression
           { $$.number = translate_range_tail($2.number, $3.value); } ;
/* 13 */ expression_list: expression %prec LOWEST { translate_argument($1.value); } ;
/* 14 */ expression_list: expression_list COMMA expression { translate_argument($3.value); } ;
/* 15 */ assign_operator: ASSIGNOP { $$.number = translate_assign_operator($1.text); } ;
/* 16 */ optional_newline: %empty %prec LOWEST { end_newline_mode(); } ;
/* 17 */ optional_newline: NEWLINE ;
/* 18 */ assignment: lvalue assign_operator expression optional_newline
           { $$.value = translate_assignment($1.value, $2.number, $3.value); } ;
/* 19 */ expression: assignment ;
/* 20 */ expression: expression RELOP expression
           { $$.value = translate_comparison($2.text, $1.value, $3.value); } ;
/* 21 */ match_mark: %empty { begin_regex_operand(); } ;
/* 22 */ expression: expression MATCHOP match_mark regex
           { $$.value = translate_match($1.value, $4.value, false); } ;
/* 23 */ nomatch_mark: %empty { begin_regex_operand(); } ;
/* 24 */ expression: expression NOMATCH nomatch_mark regex
           { $$.value = translate_match($1.value, $4.value, true); } ;
/* 25 */ expression: concatenation ;
/* 26 */ expression: expression PLUS expression
           { $$.value = translate_arithmetic(ADD, $1.value, $3.value); } ;
/* 27 */ expression: expression MINUS expression
           { $$.value = translate_arithmetic(SUB, $1.value, $3.value); } ;
/* 28 */ expression: expression MULTIPLY expression
           { $$.value = translate_arithmetic(MUL, $1.value, $3.value); } ;
/* 29 */ expression: expression DIVIDE expression
           { $$.value = translate_arithmetic(DIV, $1.value, $3.value); } ;
/* 30 */ expression: expression MODULO expression
           { $$.value = translate_arithmetic(MOD, $1.value, $3.value); } ;
/* 31 */ expression: expression BITAND expression
           { $$.value = translate_arithmetic(BITAND, $1.value, $3.value); } ;
/* 32 */ expression: expression BITOR expression
           { $$.value = translate_arithmetic(BITOR, $1.value, $3.value); } ;
/* 33 */ expression: expression BITXOR expression
           { $$.value = translate_arithmetic(BITXOR, $1.value, $3.value); } ;
/* 34 */ and_mark: %empty { allow_regex(); } ;
/* 35 */ expression: expression AND and_mark expression
           { $$.value = translate_and($1.value, $4.value); } ;
/* 36 */ or_mark: %empty { allow_regex(); } ;
/* 37 */ expression: expression OR or_mark expression
           { $$.value = translate_or($1.value, $4.value); } ;
/* 38 */ expression: LPAREN expression RPAREN { $$ = $2; } ;
/* 39 */ expression: primary ;
/* 40 */ expression: NOT expression %prec UNARY { $$.value = translate_not($2.value); } ;
/* 41 */ primary: lvalue %prec LOWEST ;
/* 42 */ primary: pre_increment ;
/* 43 */ primary: post_increment ;
/* 44 */ primary: call ;
/* 45 */ primary: constant ;
/* 46 */ primary: regex ;
/* 47 */ lvalue: name %prec LOWEST { check_variable_use($1); } ;
/* 48 */ lvalue: element ;
/* 49 */ subscript_list: expression ;
/* 50 */ subscript_list: subscript_list COMMA expression
           { $$.value = translate_subscript_part($1.value, $3.value); } ;
/* 51 */ element: NAME LBRACKET subscript_list RBRACKET
           { $$.value = translate_array_element($1.text, $3.value); } ;
/* 52 */ element: DOLLAR expression %prec UNARY { $$.value = translate_field($2.value); } ;
/* 53 */ call: name call_open call_close { $$.value = translate_call($1); } ;
/* 54 */ call_close: RPAREN ;
/* 55 */ call_close: expression_list RPAREN ;
/* 56 */ call_open: LPAREN { open_call(); } ;
/* 57 */ name: NAME { $$ = translate_name($1.text); } ;
/* 58 */ constant: string_constant ;
/* 59 */ constant: number_constant ;
/* 60 */ string_constant: STRING { $$.value = translate_string($1.text); } ;
/* 61 */ number_constant: NUMBER { $$.value = translate_number($1.text); } ;
/* 62 */ number_constant: HEXNUMBER { $$.value = translate_hex_number($1.text); } ;
/* 63 */ pre_increment: INCDEC lvalue { $$.value = translate_pre_increment($1.text, $2.value); } ;
/* 64 */ post_increment: lvalue INCDEC { $$.value = translate_post_increment($1.value, $2.text); } ;
/* 65 */ concatenation: expression expression %prec CONCAT
           { $$.value = translate_concatenation($1.value, $2.value); } ;
/* 66 */ regex: ERE { $$.value = translate_regex($1.text); } ;

/* Rules 67 to 120: statements. The marker rules below that read values
 * further down the stack ($0, $-1 ...) are used in one place each, so the
 * symbols below them are known: else_mark sits after
 * "IF LPAREN condition RPAREN statement ELSE", and so on. */
/* 67 */ statement: block ;
/* 68 */ statement: simple_statement ;
/* 69 */ block: LBRACE statement_list RBRACE ;
/* 70 */ statement_list: statement ;
/* 71 */ statement_list: statement_list statement ;
/* 72 */ simple_statement: if_else_statement ;
/* 73 */ simple_statement: expression optional_semicolon
           { translate_expression_statement($1.value); } ;
/* 74 */ simple_statement: if_statement ;
/* 75 */ simple_statement: while_statement ;
/* 76 */ simple_statement: for_statement ;
/* 77 */ simple_statement: continue_statement optional_semicolon ;
/* 78 */ simple_statement: next_statement optional_semicolon ;
/* 79 */ simple_statement: for_in_statement ;
/* 80 */ simple_statement: break_statement optional_semicolon ;
/* 81 */ simple_statement: output_statement ;
/* 82 */ simple_statement: exit_statement optional_semicolon ;
/* 83 */ optional_semicolon: %empty %prec COMMA ;
/* 84 */ optional_semicolon: SEMICOLON ;
/* 85 */ else_mark: %empty { translate_else_mark($-3.number); } ;
/* 86 */ if_else_statement: IF LPAREN condition RPAREN statement ELSE else_mark statement
           { translate_if_else($3.number); } ;
/* 87 */ if_statement: IF LPAREN condition RPAREN statement %prec LOWEST
           { translate_if($3.number); } ;
/* 88 */ condition_mark: %empty { $$.number = translate_condition_mark(); } ;
/* 89 */ condition: condition_mark expression optional_in
           { $$.number = translate_condition($1.number, $2.value, $3.symbol); } ;
/* 90 */ optional_in: %empty { $$.symbol = nullptr; } ;
/* 91 */ optional_in: IN NAME { $$.symbol = translate_in_array($2.text); } ;
/* 92 */ while_mark: %empty { translate_while_mark($-1.number); } ;
/* 93 */ while_statement: WHILE LPAREN condition RPAREN while_mark statement
           { translate_while($3.number); } ;
/* 94 */ for_increment_mark: %empty { translate_for_increment_mark($-1.number, $-3.value); } ;
/* 95 */ for_body_mark: %empty { translate_for_body_mark($-4.number, $-1.value); } ;
/* 96 */ for_statement: for_open expression SEMICOLON condition SEMICOLON for_increment_mark
                        expression RPAREN for_body_mark statement
           { translate_for($4.number); } ;
/* 97 */ for_open: FOR LPAREN ;
/* 98 */ for_in_mark: %empty { $$.number = translate_for_in_mark($-3.text, $-1.text); } ;
/* 99 */ for_in_statement: for_open NAME IN NAME RPAREN for_in_mark statement
           { translate_for_in($6.number); } ;
/* 100 */ next_statement: NEXT { translate_next(); } ;
/* 101 */ break_statement: BREAK { translate_break(); } ;
/* 102 */ exit_statement: EXIT { translate_exit(); } ;
/* 103 */ continue_statement: CONTINUE { translate_continue(); } ;
/* 104 */ output_statement: print_statement ;
/* 105 */ output_statement: printf_statement ;
/* 106 */ print_mark: %empty { translate_print_mark(); } ;
/* 107 */ print_statement: PRINT print_mark print_list output_end { translate_print(); } ;
/* 108 */ printf_mark: %empty { translate_printf_mark(); } ;
/* 109 */ printf_format_mark: %empty %prec LOWEST { translate_printf_format($0.value); } ;
/* 110 */ printf_statement: PRINTF printf_mark expression printf_format_mark printf_arguments
                            output_end
            { translate_printf(); } ;
/* 111 */ printf_arguments: %empty ;
/* 112 */ printf_arguments: COMMA expression_list ;
/* 113 */ print_list: %empty %prec LOWEST { translate_empty_print_list(); } ;
/* 114 */ print_list: expression_list ;
/* 115 */ print_terminator: optional_newline { end_output_line(); } ;
/* 116 */ print_terminator: SEMICOLON { end_output_line(); } ;
/* 117 */ print_terminator: SEMICOLON NEWLINE { end_output_line(); } ;
/* 118 */ output_end: optional_redirection print_terminator ;
/* 119 */ optional_redirection: %empty ;
/* 120 */ optional_redirection: REDIRECT expression %prec LOWEST
            { translate_redirection($2.value); } ;

%%
