#include "platform/command.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace quib {
namespace {

// The command interpreter of 64-bit Windows; it has no command.com, so
// both editions default to it. Taken from the system directory, never from
// the current one.
std::string system_interpreter() {
  char directory[MAX_PATH];
  UINT length = GetSystemDirectoryA(directory, sizeof directory);
  if (length == 0 || length >= sizeof directory) return "cmd.exe";
  return std::string(directory, length) + "\\cmd.exe";
}

// Runs `interpreter` /c `command` and waits for it; false when it cannot be
// started. The text goes to the interpreter as it stands, as the C
// runtime's system() hands it over: cmd.exe reads the rest of its command
// line after /c as the command.
bool run_interpreter(const std::string& interpreter, const char* command, DWORD& exit_code) {
  std::string line = "\"" + interpreter + "\" /c " + command;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The child inherits the standard handles; every descriptor the
  // interpreter opened itself is kept from it.
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  const bool known = GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  if (!known) exit_code = static_cast<DWORD>(-1);
  return true;
}

}  // namespace

int run_command(const char* command) {
  DWORD exit_code = 0;
  const char* comspec = std::getenv("COMSPEC");
  if (!(comspec && *comspec && run_interpreter(comspec, command, exit_code)) &&
      !run_interpreter(system_interpreter(), command, exit_code)) {
    return -1;
  }
  // The result is read as a 16-bit number: a failure whose code has only
  // zeros there (an NTSTATUS such as 0xC0000000, exit 65536) must not read
  // as success.
  if (exit_code != 0 && (exit_code & 0xffff) == 0) return -1;
  return static_cast<int>(exit_code);
}

}  // namespace quib
