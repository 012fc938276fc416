// Associative arrays: an array SYMBOL's target is a list of ASSOC elements
// in creation order, found by comparing key texts byte for byte.
#pragma once
#include "runtime/layout.h"

namespace quib {

/// A fresh ASSOC, all fields clear ("AWKMEM01E Out of memory for ASSOC").
Assoc* new_assoc();
/// The element of `array` whose key text equals the subscript's text; a
/// missing element is appended (key: copy_value of the subscript).
Value* array_element(Symbol* array, const Value* subscript);
/// Detaches the element list of `array` (which becomes empty) and keeps it
/// until reclaim_retired_elements: instructions of the running list may still
/// hold one of its elements through a binding slot or the for-in iterator.
void retire_elements(Symbol* array);
/// Gives the space of every retired element list back to the heap; called
/// between two runs of an instruction list, when no element can be held.
void reclaim_retired_lists();
/// Whether any list waits to be reclaimed (checked after every record).
inline bool retired_lists_waiting = false;
inline void reclaim_retired_elements() {
  if (retired_lists_waiting) reclaim_retired_lists();
}
/// Drops every array index and retired list: a new heap starts (the
/// records they name belong to the old one).
void forget_array_indexes();
/// The first element of an array, or null.
inline Assoc* first_element(const Symbol* array) { return deref<Assoc>(array->target); }
/// The element after `a`, or null after the one with the last flag.
inline Assoc* next_element(const Assoc* a) { return a->last ? nullptr : deref<Assoc>(a->next); }

}  // namespace quib
