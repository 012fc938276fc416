// The run loop: BEGIN, every record of every data file, END, shut-down.
#pragma once

#include "runtime/layout.h"

namespace quib {

/// The output variables, remembered when the run starts.
inline Symbol* ofs_symbol = nullptr;
inline Symbol* ofmt_symbol = nullptr;
inline Symbol* ors_symbol = nullptr;

/// The compiled form of "^$", made once when the run starts. The record
/// reader's blank-line test of paragraph mode gives the answers of this
/// pattern without a call of the matcher for every line.
inline Value* blank_line_pattern = nullptr;

/// Executes the translated program and ends the process; called by the
/// scanner when it reaches the end of the program text.
[[noreturn]] void run_program();

}  // namespace quib
