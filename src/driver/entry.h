// The interpreter's entry: command line, start-up, then the parser, which
// never returns (the scanner starts the run at the end of the text).
#pragma once

namespace quib {

/// The command interpreter that `system` names where the platform has the
/// COMSPEC convention: "command.com" for quib, "cmd.exe" for quibos2.
/// Set by each edition's main before anything runs.
inline const char* edition_default_interpreter = "command.com";

[[noreturn]] void run_interpreter(int argc, char** argv);

}  // namespace quib
