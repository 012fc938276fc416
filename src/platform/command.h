// Running a command line through the system's command interpreter, for the
// `system` built-in.
#pragma once

namespace quib {

/// Runs `command` under /bin/sh -c and waits for it. The result is its
/// exit status; a command ended by a signal gives 128 + the signal number;
/// -1 when the interpreter cannot be started.
int run_command(const char* command);

}  // namespace quib
