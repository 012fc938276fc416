// The field array "$$$$": element 0 holds $0, element n field n. Records are
// split into it eagerly and its texts released after each record.
#pragma once

#include "runtime/layout.h"

namespace quib {

/// The SYMBOL of NF, remembered by the run loop before anything is read.
inline Symbol* nf_symbol = nullptr;

/// Builds the 100 elements of the field array (once, before BEGIN).
void init_fields();
/// Splits the record into fields 1, 2, ... by the characters of FS; sets NF.
void split_record();
/// Releases the texts of elements 0 to NF after a record.
void clear_fields();
/// The VALUE of element 0 ($0).
Value* whole_record_value();

}  // namespace quib
