// The run loop: BEGIN, every record of every data file, END, shut-down.
#pragma once

namespace quib {

/// Executes the translated program and ends the process; called by the
/// scanner when it reaches the end of the program text.
[[noreturn]] void run_program();

}  // namespace quib
