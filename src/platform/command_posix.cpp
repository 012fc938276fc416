/*
 * Spawns the shell with this process's environment, waits for it and folds its wait status into
 * one int.
 */
#include "platform/command.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace quib {

int run_command(const char* command) {
  char shell_name[] = "sh";
  char dash_c[] = "-c";
  char* argv[] = {shell_name, dash_c, const_cast<char*>(command), nullptr};
  pid_t child;
  if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -1;
  int status;
  // A signal caught here can interrupt the wait; retrying still collects the child's status.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace quib
