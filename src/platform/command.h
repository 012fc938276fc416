// Running a command line through the system's command interpreter, for the
// `system` built-in.
#pragma once

namespace quib {

/// Runs `command` through the command interpreter and waits for it. The
/// result is its exit status, and -1 when no interpreter can be started.
/// POSIX: /bin/sh -c `command`; a command ended by a signal gives 128 + the
/// signal number. Windows: COMSPEC /c `command`, or the system's cmd.exe
/// when COMSPEC is not set or cannot be started; an exit code whose low 16
/// bits are all zero but which is not 0 gives -1.
int run_command(const char* command);

}  // namespace quib
