// The scanner: turns the program text into tokens for the parser, in one of
// three modes chosen afresh at every call from the flags below. At the end
// of the program text it starts the run (run_program) instead of returning.
#pragma once
#include <string>

#include "scanner/tokens.h"

namespace quib {

// Mode flags, shared with the parser.
inline int regex_allowed = 1;     // a "/" starts a regular-expression literal
inline int in_print = 0;          // a newline is the NEWLINE token
inline int redirect_allowed = 0;  // the next ">" is REDIRECT

inline int line_number = 1;
/// The semantic value of the token returned last (see the token table);
/// it grows with the token, so long literals are kept whole.
inline std::string token_text;

/// The next token number (never 0); sets token_text, the lexeme and, where
/// the rules say so, line_number and the mode flags.
int next_token();
/// The text the last token's rule matched; for STRING and ERE the whole
/// literal with its delimiters.
const char* lexeme();

/// What next_token does at the end of the program text: run_program, which
/// never returns. A test may put in a function that returns; next_token
/// then returns 0.
using EndOfTextHandler = void (*)();
extern EndOfTextHandler end_of_program_text;

/// Puts the scanner back as before its first call: no buffered text, the
/// flags, line_number and token_text at their initial values (for tests).
void reset_scanner();

}  // namespace quib
