// Reading records from the current input, by the characters of RS, and the
// record counters NR and FNR.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/layout.h"

namespace quib {

/// The SYMBOL of NR, remembered by the run loop before anything is read.
inline Symbol* nr_symbol = nullptr;

/// Opens the data file `name` ("CON" or "-": standard input) as the current
/// input; false when it cannot be opened or is a directory. A finished
/// input is closed first. A read of it that fails ends the run with
/// AWKRUN81E.
bool open_input(const char* name);
/// Starts a new input: the FNR counter and the pending end-of-input mark
/// are cleared.
void reset_input_counters();
/// Reads the next record into the record buffer: 1, or -1 at the end.
int read_record();
/// Reads, stores as $0 and splits the next record and updates NF, FNR, NR:
/// 0 for a record, 1 at the end of the current input.
int next_record();

/// The record buffer: the text of the record read last, 0-terminated.
const char* record_text();
/// The length of that text.
size_t record_length();
/// The record buffer has this many readable bytes past its last character.
inline constexpr size_t kRecordPadding = 64;

/// Whether `kept`, a copy of a separator variable's text taken when its
/// tables were built, still equals the variable's text `now`. Checked once
/// per record, so it avoids the library's length-then-compare.
inline bool same_text(const std::string& kept, const char* now) {
  const char* k = kept.c_str();
  // Mostly a separator is one character: two bytes settle it.
  if (k[0] != now[0]) return false;
  if (k[0] == '\0') return true;
  if (k[1] != now[1]) return false;
  if (k[1] == '\0') return true;
  k += 2, now += 2;
  while (*k && *k == *now) ++k, ++now;
  return *k == *now;
}

}  // namespace quib
