// Associative arrays: an array SYMBOL's target is a list of ASSOC elements
// in creation order, found by comparing key texts byte for byte.
#pragma once
#include <cstddef>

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
/// Called between two runs of an instruction list, when no element can be
/// held: the list an array retired last is parked, kept whole as the room
/// of that array's next split (see SplitList), and every other retired list
/// gives its space back to the heap. Parked lists are given back when the
/// heap runs short. Both builds park alike, so the heap places every block
/// the same way in both.
void reclaim_retired_lists();
/// Whether any list waits to be reclaimed (checked after every record).
inline bool retired_lists_waiting = false;
inline void reclaim_retired_elements() {
  if (retired_lists_waiting) reclaim_retired_lists();
}
/// Gives `array` a new element list in place of its old one, which is
/// retired, and appends split's elements 1, 2, ... to it. Each element takes
/// its blocks as a new VALUE with the element's text (scanned for its
/// number), a new VALUE set to the count as its key, and a new ASSOC do, in
/// that order. Before element i is made, element i of the array's parked
/// list gives its blocks back in the reverse of that order, so that those
/// requests take exactly its blocks again while their sizes agree: the fast
/// path then rewrites the parked element where it lies.
class SplitList {
 public:
  explicit SplitList(Symbol* array);
  void append(const char* text, size_t length);
  /// Gives back the parked elements the new list did not reach.
  void finish();
  /// Appends the elements cut_split_text finds in the text at `text` (the
  /// bytes up to `limit` may be read) at the character `c`, then finishes;
  /// returns their count.
  int fill(const char* text, const char* limit, char c);

 private:
  bool reuse_parked(const char* text, size_t length);
  /// The parked element next in line, if any, given back; then append_new.
  [[gnu::noinline]] void append_unparked(const char* text, size_t length);
  void append_new(const char* text, size_t length);
  void link(Assoc* element);

  Symbol* array_;
  Assoc* tail_ = nullptr;
  int count_ = 0;
  // The length of the count's "%f" text, the size of the block it takes,
  // and the count from which both grow.
  size_t key_length_ = 8;
  uint32_t key_block_size_ = heap_detail::needed_size(9);
  int wider_from_ = 10;
};
/// Drops every array index and retired list: a new heap starts (the
/// records they name belong to the old one).
void forget_array_indexes();
/// The first element of an array, or null.
inline Assoc* first_element(const Symbol* array) { return deref<Assoc>(array->target); }
/// The element after `a`, or null after the one with the last flag.
inline Assoc* next_element(const Assoc* a) { return a->last ? nullptr : deref<Assoc>(a->next); }

}  // namespace quib
