// Where print and printf write: standard output, or for a redirected
// statement a file opened for appending and closed again when the
// statement ends (there is no table of open output files).
#pragma once
#include <cstdio>

namespace quib {

/// Takes the redirection marker and the file-name VALUE off the evaluation
/// stack when they are on top, and opens that file for appending; a file
/// that cannot be opened ends the run with `open_failure` (a format taking
/// the name). Without the marker the stack is left as it was and the
/// target is standard output.
std::FILE* open_output_target(const char* open_failure);
/// Closes a file target; standard output stays open.
void close_output_target(std::FILE* target);

}  // namespace quib
