// Token numbers returned by next_token. Numbers from 256 on belong to the
// parser: 256 is its error token; 261, 278, 280, 302 and 303 are never
// produced. Some numbers double as opcode numbers (NEXT, EXIT, MATCHOP,
// BITAND, BITOR, BITXOR) and REDIRECT is the redirection marker's value.
// ORDER TOKENS: the grammar file declares the same numbers.
//
// The names live in their own namespace (quib::tok) because NEXT, EXIT,
// MATCHOP, BITAND, BITOR and BITXOR are also enumerators of Opcode.
#pragma once

namespace quib::tok {

enum Token : int {
  NUMBER = 257,
  HEXNUMBER = 258,
  IF = 259,
  IN = 260,
  FOR = 262,
  BREAK = 263,
  CONTINUE = 264,
  BEGIN = 265,
  END = 266,
  PRINT = 267,
  PRINTF = 268,
  STRING = 269,
  WHILE = 270,
  INCDEC = 271,
  NOT = 272,
  COMMA = 273,
  SEMICOLON = 274,
  NAME = 275,
  NEXT = 276,
  NEWLINE = 277,
  EXIT = 279,
  AND = 281,
  OR = 282,
  RELOP = 283,
  REDIRECT = 284,
  ASSIGNOP = 285,
  NOMATCH = 286,
  MATCHOP = 287,
  PLUS = 288,
  MINUS = 289,
  MULTIPLY = 290,
  DIVIDE = 291,
  BITAND = 292,
  BITOR = 293,
  BITXOR = 294,
  MODULO = 295,
  LPAREN = 296,
  RPAREN = 297,
  LBRACKET = 298,
  RBRACKET = 299,
  LBRACE = 300,
  RBRACE = 301,
  DOLLAR = 304,
  ELSE = 305,
  ERE = 306,
};

}  // namespace quib::tok
