// Entry of both editions. They differ only in the command interpreter that
// `system` would name by default on their platform.
#include "driver/entry.h"

int main(int argc, char** argv) {
#ifdef QUIB_EDITION_OS2
  quib::edition_default_interpreter = "cmd.exe";
#else
  quib::edition_default_interpreter = "command.com";
#endif
  quib::run_interpreter(argc, argv);
}
