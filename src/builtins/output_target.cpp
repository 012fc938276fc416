#include "builtins/output_target.h"

#include "driver/exit.h"
#include "exec/eval_stack.h"
#include "runtime/value.h"

namespace quib {

std::FILE* open_output_target(const char* open_failure) {
  int depth = eval_depth;
  if (builtin_pop() != kRedirectMarker) {
    eval_depth = depth;
    return stdout;
  }
  const Value* name = entry_value(builtin_pop());
  const char* path = name ? text_of(name) : "";
  std::FILE* file = std::fopen(path, "a");
  if (!file) fatal_errorf(open_failure, path);
  return file;
}

void close_output_target(std::FILE* target) {
  if (target != stdout) std::fclose(target);
}

}  // namespace quib
