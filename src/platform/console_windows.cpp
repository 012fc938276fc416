#include "platform/console.h"

#include <conio.h>
#include <windows.h>

namespace quib {

void wait_for_key() {
  // _getch reads the console's keyboard even when standard input is
  // redirected; without a console (a service, a detached process) there is
  // no key to wait for.
  HANDLE console =
      CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  DWORD mode;
  const bool is_console = GetConsoleMode(console, &mode);
  CloseHandle(console);
  if (is_console) _getch();
}

}  // namespace quib
