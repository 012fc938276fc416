/*
 * Turns the arguments, left to right, into the settings in command_line and a program source for
 * the scanner. Options, program text and data-file names may come in any order; a later option or
 * program replaces an earlier one, while file names add up. A bad option ends the process at once,
 * with later arguments unread.
 */
#include "driver/command_line.h"

#include <cstdio>
#include <cstdlib>

#include "driver/exit.h"
#include "driver/program_source.h"
#include "platform/files.h"
#include "runtime/limits.h"

namespace quib {
namespace {

void add_data_file(const std::string& name) {
  if (static_cast<int>(command_line.files.size()) >= kMaxDataFiles) fatal_error(kMsgTooManyFiles);
  command_line.files.push_back(name);
}

void open_program_file(const std::string& name) {
  int fd = open_for_reading(name.c_str());
  if (fd < 0) fatal_error(kMsgProgFileOpen);
  // An abandoned program file stays open until the process ends.
  program_source_fd = fd;
  program_source_name = name;
}

// Text that does not begin with a number leaves the heap size as it was; 70000 keeps its low 16
// bits, 4464.
void scan_heap_size(const std::string& text) {
  int size;
  if (std::sscanf(text.c_str(), "%d", &size) == 1) {
    // A 16-bit signed number used as an unsigned byte count: -5 is 65531.
    command_line.heap_size = static_cast<uint16_t>(static_cast<int16_t>(size));
  }
}

}  // namespace

void parse_command_line(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(kUsageLine, stdout);
    std::fflush(stdout);
    std::exit(kExitUsage);
  }
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-") {
      add_data_file("CON");
    } else if (arg.size() >= 2 && arg[0] == '-') {
      char letter = arg[1];
      if (letter != 'F' && letter != 'f' && letter != 'w') fatal_error(kMsgBadSwitch);
      // Both "-F:" and "-F :" give ":"; the second form consumes the next argument whatever it
      // looks like, even "-".
      std::string value = arg.substr(2);
      if (value.empty()) {
        if (i + 1 >= argc) fatal_errorf(kMsgMissingOptionValue, letter);
        value = argv[++i];
      }
      if (letter == 'F') {
        command_line.separator = value;
      } else if (letter == 'f') {
        open_program_file(value);
      } else {
        scan_heap_size(value);
      }
    } else if (!arg.empty() && arg[0] == '\'') {
      // The first and the last character are dropped, whatever the last is.
      set_program_text(arg.size() >= 2 ? arg.substr(1, arg.size() - 2) : std::string());
    } else {
      add_data_file(arg);
    }
  }
}

}  // namespace quib
