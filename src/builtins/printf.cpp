// printf: the format walked once, escapes translated, each directive
// formatted with the next argument through the checked formatter.
#include "builtins/builtins.h"
#include "builtins/format.h"
#include "builtins/output_target.h"
#include "driver/exit.h"
#include "exec/eval_stack.h"
#include "runtime/limits.h"
#include "runtime/value.h"

namespace quib {

void builtin_printf() {
  std::FILE* out = open_output_target(kMsgPrintfOpen);
  // Taken last first: the bottom one (taken last) is the format.
  const Value* taken[kEvalStackSize];
  int count = 0;
  for (StackEntry e = builtin_pop(); e != kArgumentMarker; e = builtin_pop()) {
    taken[count++] = entry_value(e);
  }
  if (count == 0) {
    close_output_target(out);
    return;
  }
  const Value* format = taken[--count];
  // The arguments in source order: the one taken just before the format first.
  const Value* args[kEvalStackSize];
  for (int i = 0; i < count; ++i) args[i] = taken[count - 1 - i];
  const CompiledFormat& compiled = cached_printf_format(format ? text_of(format) : "");
  if (!write_format(out, compiled, args, count)) {
    // What the walk wrote before the error is kept: the file is closed first.
    close_output_target(out);
    fatal_error(kMsgBadFormat);
  }
  close_output_target(out);
}

}  // namespace quib
