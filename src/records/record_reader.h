// Reading records from the current input, by the characters of RS, and the
// record counters NR and FNR.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/fast_paths.h"
#include "runtime/heap.h"
#include "runtime/layout.h"
#include "runtime/value.h"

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
/// Tells the reader which of NR, FNR and RS no instruction of the program
/// names, before the first record: an unnamed counter is never read, and an
/// unnamed RS keeps its text for the whole run.
void note_unnamed_variables(bool nr, bool fnr, bool rs);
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

/// A separator variable's text, kept when the tables derived from it were
/// built, and the check once per record that the variable still has it.
class KeptText {
 public:
  void keep(const char* text) {
    text_ = text;
    valid_ = true;
    short_ = text_.size() < 4;
    word_ = mask_ = 0;
    if (short_) {
      // The text's bytes and its terminator, and a mask of those bytes.
      const unsigned char ones[4] = {0xff, 0xff, 0xff, 0xff};
      std::memcpy(&word_, text_.c_str(), text_.size() + 1);
      std::memcpy(&mask_, ones, text_.size() + 1);
    }
  }
  /// Whether `variable` has the kept text. A text of at most three
  /// characters is settled by one compare of the block's first four bytes
  /// (every text block has them), terminator included; a due number text
  /// (whose block starts with a terminator) is written and compared.
  bool same_as(const Value* variable) const {
    if (kFastPaths && short_ && variable->text &&
        !(heap_text_marks(variable->text) & value_marks::kNumberTextDue)) {
      uint32_t now;
      std::memcpy(&now, text_at(variable->text), sizeof now);
      return (now & mask_) == word_;
    }
    return valid_ && same_text(text_, text_of(variable));
  }

 private:
  std::string text_;
  bool valid_ = false;
  bool short_ = false;
  uint32_t word_ = 0, mask_ = 0;
};

}  // namespace quib
