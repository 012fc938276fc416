// The field array "$$$$": element 0 holds $0, element n field n.
#pragma once

namespace quib {

/// Builds the 100 elements of the field array (once, before BEGIN).
void init_fields();
/// Splits the record into fields 1, 2, ... by the characters of FS; sets NF.
void split_record();
/// Releases the texts of elements 0 to NF after a record.
void clear_fields();

}  // namespace quib
