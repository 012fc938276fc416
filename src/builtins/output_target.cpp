#include "builtins/output_target.h"

#include <string>

#include "driver/exit.h"
#include "runtime/limits.h"
#include "runtime/value.h"

namespace quib {
namespace {
// The file of the redirected statement being executed, for the message of
// a write that fails. One statement writes at a time.
std::string redirection_name;
}  // namespace

std::FILE* open_redirection_file(const char* open_failure) {
  builtin_pop();  // the marker
  const Value* name = entry_value(builtin_pop());
  const char* path = name ? text_of(name) : "";
  std::FILE* file = std::fopen(path, "a");
  if (!file) fatal_errorf(open_failure, path);
  redirection_name = path;
  return file;
}

void output_failed(const std::FILE* stream) {
  fatal_errorf(kMsgWriteError, stream == stdout ? "standard output" : redirection_name.c_str());
}

}  // namespace quib
