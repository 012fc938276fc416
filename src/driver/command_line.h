// The command line: options, the program argument, the data-file list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/limits.h"

namespace quib {

struct CommandLine {
  std::string separator = " \t";          // -F
  uint32_t heap_size = kDefaultHeapSize;  // -w, as an unsigned byte count
  std::vector<std::string> files;         // data files; "CON" is standard input
};

/// The parsed command line, filled by parse_command_line.
inline CommandLine command_line;

/// Walks the arguments in order (argv[0] is the program name). Prints the
/// usage line and ends with status 1 when fewer than two arguments follow
/// the program name; option errors end through fatal_error.
void parse_command_line(int argc, char** argv);

}  // namespace quib
