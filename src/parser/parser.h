// The parser: recognises the program text with the dialect's grammar and
// translates it in the same pass. It never returns: the scanner starts the
// run at the end of the text, and a syntax error ends the process.
#pragma once

namespace quib {

[[noreturn]] void parse_program();

}  // namespace quib
