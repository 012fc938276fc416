// Where print and printf write: standard output, or for a redirected
// statement a file opened for appending and closed again when the
// statement ends (there is no table of open output files).
#pragma once
#include <cstdio>

#include "builtins/stream_write.h"
#include "exec/eval_stack.h"

namespace quib {

/// Takes the redirection marker and the file-name VALUE off the evaluation
/// stack and opens that file for appending; a file that cannot be opened
/// ends the run with `open_failure` (a format taking the name).
std::FILE* open_redirection_file(const char* open_failure);

/// The file of a redirection whose marker and name are on top of the
/// evaluation stack; without the marker the stack is left as it was and
/// the target is standard output.
inline std::FILE* open_output_target(const char* open_failure) {
  // The built-in pop reads below the top only from a depth of 2 on.
  const bool redirected = eval_depth >= 2 && eval_stack[eval_depth - 1] == kRedirectMarker;
  return redirected ? open_redirection_file(open_failure) : stdout;
}

/// Closes a file target; standard output stays open. The close writes
/// what the file's buffer still holds, so a failed close is a write error.
inline void close_output_target(std::FILE* target) {
  if (target != stdout && std::fclose(target) != 0) output_failed(target);
}

}  // namespace quib
