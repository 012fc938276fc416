#include "scanner/scanner.h"

#include "driver/run_loop.h"

namespace quib {

// Placeholder until the scanner lands: every program text is empty.
int next_token() { run_program(); }
const char* lexeme() { return ""; }

}  // namespace quib
