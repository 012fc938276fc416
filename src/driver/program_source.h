// Where the program text comes from, and the temporary program file that
// holds a program given on the command line.
#pragma once
#include <string>

namespace quib {

/// Descriptor the scanner reads the program text from; -1 until the
/// command line sets one (the scanner then reads standard input).
inline int program_source_fd = -1;
/// The name of the program source for messages: the -f file, the
/// temporary program file, or "CON" for standard input.
inline std::string program_source_name = "CON";

/// Writes `text` to this run's temporary program file (created on first
/// use, exclusively, mode 0600, and gone from the directory at once) and
/// makes it the program source. Ends with AWKRUN20E when the file cannot
/// be created.
void set_program_text(const std::string& text);
/// Removes the temporary program file, if its name is still in place.
void remove_temp_program();
/// Closes the program source descriptor, if one is set.
void close_program_source();

}  // namespace quib
