// getline and system: the built-ins that reach outside the program.
#include <cstdint>
#include <cstdio>

#include "builtins/arguments.h"
#include "builtins/builtins.h"
#include "builtins/stream_write.h"
#include "platform/command.h"
#include "records/record_reader.h"
#include "runtime/runtime.h"

namespace quib {

void builtin_getline() {
  take_argument_marker();
  // Only the current input: the run loop moves on to the next file.
  set_number(rv_value(), next_record() == 0 ? 1.0f : 0.0f);
}

void builtin_system() {
  StackEntry e = builtin_pop();
  if (e == kArgumentMarker) {
    set_number(rv_value(), -1);
    return;
  }
  take_argument_marker();
  // The command's output must come after what the program wrote so far,
  // and the command does not run when that output cannot be written.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) output_failed(stdout);
  int status = run_command(argument_text(argument_of(e)));
  set_number(rv_value(), static_cast<float>(static_cast<int16_t>(status)));
}

}  // namespace quib
