// The parser: recognises the program text with the dialect's grammar and
// translates it in the same pass. It never returns: the scanner starts the
// run at the end of the text, and a syntax error ends the process.
#pragma once

namespace quib {

[[noreturn]] void parse_program();

/// Where the parser takes its tokens and the text of the last one scanned
/// (for the syntax-error line). The scanner, unless a test feeds tokens of
/// its own.
struct TokenSource {
  int (*next)();
  const char* (*lexeme)();
};
void set_token_source(TokenSource source);

}  // namespace quib
