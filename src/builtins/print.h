// print's writer for the dispatch loop's step of a whole print statement
// to standard output.
#pragma once
#include <cstddef>

#include "records/fields.h"

namespace quib {

/// Whether no instruction names OFS or ORS: their first characters are
/// then read at the first print and kept for the run.
void note_unnamed_output_separators(bool unnamed);

/// What print to standard output writes for one item whose text, `length`
/// bytes at `text`, is not numeric: the text, then the first characters
/// of OFS and ORS.
void print_text_line(const char* text, size_t length);

/// print_text_line for a text that lies in the record buffer, which
/// leaves readable bytes after it.
void print_record_text_line(const char* text, size_t length);

/// What print to standard output writes for the one item `item`, which
/// may be a field lent to the call (lend_text_to_print).
void print_value_alone(const Value* item);

/// Lends `text`, field `cell`'s text where it lies (lend_first_argument_text
/// lent it), to the print being called, as lend_field_text_to_call lends it.
inline void lend_text_to_print(const Value* cell, const char* text, size_t length) {
  lent_cell = cell;
  lent_text = text;
  lent_length = length;
}

}  // namespace quib
