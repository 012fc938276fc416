/*
 * Opens a redirected statement's file for appending; the marker is popped first because the name
 * lies beneath it.
 */
#include "builtins/output_target.h"

#include "driver/exit.h"
#include "runtime/value.h"

namespace quib {

std::FILE* open_redirection_file(const char* open_failure) {
  builtin_pop();  // the marker
  const Value* name = entry_value(builtin_pop());
  const char* path = name ? text_of(name) : "";
  std::FILE* file = std::fopen(path, "a");
  if (!file) fatal_errorf(open_failure, path);
  return file;
}

}  // namespace quib
