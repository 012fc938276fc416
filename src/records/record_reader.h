// Reading records from the current input, by the characters of RS.
#pragma once
#include <cstdint>

namespace quib {

/// Opens the data file `name` ("CON": standard input) as the current input;
/// false when it cannot be opened. A finished input is closed first.
bool open_input(const char* name);
/// Starts a new input: the FNR counter and the pending end-of-input mark
/// are cleared.
void reset_input_counters();
/// Reads the next record into the record buffer: 1, or -1 at the end.
int read_record();
/// Reads, stores as $0 and splits the next record and updates NF, FNR, NR:
/// 0 for a record, 1 at the end of the current input.
int next_record();

}  // namespace quib
