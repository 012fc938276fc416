// VALUE records and the conversions between their texts and numbers. A
// VALUE carries a text and a number side by side; the text is the master,
// and the number counts only where the text looks numeric.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/layout.h"

namespace quib {

/// A fresh VALUE: no text, number 0, no owner ("AWKMEM01E Out of memory for VALUE").
Value* new_value();

inline bool has_text(const Value* v) { return v->text != 0; }

/// What the VALUE layer knows about a text block's bytes sits in the high
/// byte of the block's state word (heap_text_marks); the low byte is the
/// heap's own. The layout is read and written by this header and value.cpp
/// alone: every other part asks through the functions below.
namespace value_marks {
/// The heap's own state, kept as it is by every change of the marks.
constexpr uint16_t kHeapState = 0x00FF;
constexpr uint16_t kAll = 0xFF00;
/// A number's text is written when something reads it, not when the number
/// is set: most results of arithmetic are only ever used as numbers. While
/// this mark stands on a VALUE's block, the block is already large enough
/// for the "%f" text of the VALUE's number, starts with a terminator, and
/// that text is the VALUE's text. Any write of bytes clears the mark.
constexpr uint16_t kNumberTextDue = 0x800;
/// With it, the top four bits hold the due text's length less 8.
constexpr int kDueLengthShift = 12;
constexpr uint16_t kDueLengthBits = 0xF000;
/// Whether looks_numeric has been answered for the bytes, and the answer.
constexpr uint16_t kNumericKnown = 0x100;
constexpr uint16_t kNumeric = 0x200;
constexpr uint16_t kKind = kNumericKnown | kNumeric;
}  // namespace value_marks

/// Writes the due text of `v`'s number into its block.
void write_due_number_text(const Value* v);
inline bool number_text_due(const Value* v) {
  return v->text && (heap_text_marks(v->text) & value_marks::kNumberTextDue);
}

/// The VALUE's text; a VALUE without text reads as the empty text.
inline const char* text_of(const Value* v) {
  if (!v->text) return "";
  if (heap_text_marks(v->text) & value_marks::kNumberTextDue) [[unlikely]]
    write_due_number_text(v);
  return text_at(v->text);
}

/// Most new texts fit the block the VALUE already has (counters, fields of
/// similar records): a text of `length` bytes stays in a block that holds it
/// with at most 64 bytes to spare. Every store of a text follows this rule.
inline bool fits_in_place(Ref block, size_t length) {
  // length < capacity && length + 64 >= capacity, as one unsigned compare:
  // a length of capacity or more wraps around to a huge difference.
  return heap_text_capacity(block) - 1 - length < 64;
}

/// Gives `v` a copy of `text` (its `length` bytes and a terminator); the
/// number is untouched. The one way every part gives a VALUE a new text.
void store_text(Value* v, const char* text, size_t length);
void store_text(Value* v, const char* text);
/// Leaves `v` with the block store_text would leave it for a text of
/// `length` bytes, its bytes not written ("AWKMEM01E Out of memory" when the
/// heap is full): a text written later takes its room at once, so the heap
/// fills at the same point either way.
void reserve_text_resized(Value* v, size_t length);
inline void reserve_text(Value* v, size_t length) {
  if (v->text && fits_in_place(v->text, length)) return;
  reserve_text_resized(v, length);
}
/// What store_text of `source`'s text into `target` leaves, with the marks
/// of what is known about the text's kind passed on as copy_text_kind
/// passes them: for a source that has a text and no due number text. The
/// numbers are untouched.
void copy_text(Value* target, const Value* source);
/// What assign_value(through, source) then assign_value(target, through)
/// leave, for a source with a text and no due number text, where each
/// copy keeps the block it has: false, with nothing changed but the marks
/// of the source's kind, in any other case.
bool copy_text_twice_in_place(Value* through, Value* target, const Value* source);
/// Whether a source's and two copies' text blocks are three blocks of
/// their own, as the copies in place below need.
inline bool three_own_blocks(Ref from, Ref first, Ref second) {
  return from && first && second && first != from && second != from && second != first;
}
/// The same for a source whose number text is due: both take its number
/// and all its marks, as copy_due_number gives them.
inline bool copy_due_number_twice_in_place(Value* through, Value* target, const Value* source) {
  using namespace value_marks;
  const Ref from = source->text;
  const Ref first = through->text;
  const Ref second = target->text;
  if (!three_own_blocks(from, first, second)) return false;
  const uint16_t due = heap_text_marks(from);
  if (!(due & kNumberTextDue)) return false;
  const size_t length = 8 + (due >> kDueLengthShift);
  if (!fits_in_place(first, length) || !fits_in_place(second, length)) return false;
  // mark_number_text_due on each block: the heap's own state kept, the
  // source's marks taken, and the text emptied until it is written.
  const float number = source->number;
  through->number = number;
  uint16_t& first_marks = heap_text_marks(first);
  first_marks = static_cast<uint16_t>((first_marks & kHeapState) | (due & kAll));
  text_at(first)[0] = '\0';
  target->number = number;
  uint16_t& second_marks = heap_text_marks(second);
  second_marks = static_cast<uint16_t>((second_marks & kHeapState) | (due & kAll));
  text_at(second)[0] = '\0';
  return true;
}
/// copy_due_number_twice_in_place, or else copy_text_twice_in_place, with
/// the tests they share made once.
bool copy_value_twice_in_place(Value* through, Value* target, const Value* source);
/// Releases the VALUE's text, leaving it without text; the number stays.
void release_text(Value* v);

/// What new_value and then store_text of the `length` bytes at `text` leave.
Value* new_text_value(const char* text, size_t length);
/// What new_value and then set_number of `x` leave.
Value* new_number_value(float x);
/// new_number_value of a count from 0 to 16,777,216 (exact as a float).
Value* new_count_value(uint32_t count);

/// Sets the number and its "%f" text (written when first read). Returns `v`.
Value* set_number(Value* v, float x);
/// Writes the "%f" text of `x` widened to double into `out` (at least 64
/// bytes); returns its length.
size_t format_number(float x, char* out);

/// An optional sign, then only digits and periods, with at least one digit.
bool looks_numeric(const char* text);
/// A number set by arithmetic or conversion: its text due, and its kind
/// known to be numeric (set_number gives every due text both marks).
inline bool holds_due_number(const Value* v) {
  using namespace value_marks;
  constexpr uint16_t kDueNumber = kNumberTextDue | kNumericKnown | kNumeric;
  return v->text && (heap_text_marks(v->text) & kDueNumber) == kDueNumber;
}

/// Records the answer of looks_numeric for the bytes of `block`.
inline void mark_text_numeric(Ref block, bool numeric) {
  using namespace value_marks;
  uint16_t& marks = heap_text_marks(block);
  marks = static_cast<uint16_t>((marks & ~kKind) | kNumericKnown | (numeric ? kNumeric : 0));
}
/// Forgets all the marks of `block`, whose bytes were just written.
inline void forget_text_kind(Ref block) {
  using namespace value_marks;
  heap_text_marks(block) =
      static_cast<uint16_t>(heap_text_marks(block) & ~(kKind | kNumberTextDue | kDueLengthBits));
}
/// Whether looks_numeric has been answered for the text of `v` (which has one).
inline bool text_kind_known(const Value* v) {
  return (heap_text_marks(v->text) & value_marks::kNumericKnown) != 0;
}
/// Gives `to` the marks of `from`, for a block that now holds a copy of
/// from's bytes.
inline void copy_text_kind(Ref to, Ref from) {
  heap_text_marks(to) = static_cast<uint16_t>((heap_text_marks(to) & ~value_marks::kKind) |
                                              (heap_text_marks(from) & value_marks::kKind));
}

/// looks_numeric of the VALUE's text (the empty text when it has none),
/// answered from the block's marks when the bytes were tested before.
inline bool value_looks_numeric(const Value* v) {
  if (!v->text) return false;
  const uint16_t marks = heap_text_marks(v->text);
  if (marks & value_marks::kNumericKnown) return (marks & value_marks::kNumeric) != 0;
  const bool numeric = looks_numeric(text_of(v));
  mark_text_numeric(v->text, numeric);
  return numeric;
}

/// scan_number for the texts that do not show their kind at the first byte.
void scan_number_fully(Value* v);
/// If the text looks numeric, reads the number from it as "%f" scans into a
/// float; a scan that fails leaves the number as it was.
inline void scan_number(Value* v) {
  // A numeric text starts with a sign, a digit or a period: most words show
  // at their first character that they are not numbers.
  if (v->text && !(heap_text_marks(v->text) & value_marks::kNumberTextDue)) {
    const char first = text_at(v->text)[0];
    if ((first < '0' || first > '9') && first != '.' && first != '+' && first != '-') {
      mark_text_numeric(v->text, false);
      return;
    }
  }
  scan_number_fully(v);
}
/// scan_number with `text` standing for the VALUE's text.
void scan_number_from(Value* v, const char* text);
/// Reads a numeric-looking text as "%f" would; false when nothing scans.
bool scan_float(const char* text, float* out);

/// Gives `target` the number of `source`, whose text is due, with its text
/// due too: what copying the text and number would leave.
void copy_due_number(Value* target, const Value* source);
/// The marks of a due number text (number_text_due holds), read once by a
/// step that copies the number: they give the due text's length, which a
/// copy reserves its block by, without formatting the number. They are
/// kept whole, with the heap's own state: a block whose marks still equal
/// those taken from it holds a due text of the same length as then.
struct DueMarks {
  uint16_t bits;
  friend bool operator==(DueMarks, DueMarks) = default;
};
[[gnu::always_inline]] inline DueMarks due_marks_of(const Value* v) {
  return {heap_text_marks(v->text)};
}
[[gnu::always_inline]] inline size_t due_text_length(DueMarks due) {
  return 8 + (due.bits >> value_marks::kDueLengthShift);
}
inline size_t due_text_length(const Value* v) { return due_text_length(due_marks_of(v)); }
/// What copy_due_number stores when the target's block already holds a
/// text of due_text_length(due) (fits_in_place): the marks `due`, the
/// terminator that stands for the text until it is read, and the number x.
/// For the fused steps that copy constants and sums on every record; forced
/// inline, since the dispatch loop is one large function in which a plain
/// inline one is left out of line, at a call's cost each time.
[[gnu::always_inline]] inline void store_due_number_in_place(Value* target, DueMarks due, float x) {
  using namespace value_marks;
  target->number = x;
  uint16_t& marks = heap_text_marks(target->text);
  marks = static_cast<uint16_t>((marks & kHeapState) | (due.bits & kAll));
  text_at(target->text)[0] = '\0';
}
/// What set_number(target, x) stores when the "%f" text of x has `length`
/// bytes and the target's block holds a text of that length
/// (fits_in_place): a due text of that length, known to be numeric.
[[gnu::always_inline]] inline void store_due_number_in_place(Value* target, size_t length,
                                                             float x) {
  using namespace value_marks;
  target->number = x;
  uint16_t& marks = heap_text_marks(target->text);
  marks = static_cast<uint16_t>((marks & kHeapState) | kNumericKnown | kNumeric | kNumberTextDue |
                                (length - 8) << kDueLengthShift);
  text_at(target->text)[0] = '\0';
}
/// The same for a target that holds a due text of that length already:
/// its marks stay as they are.
[[gnu::always_inline]] inline void store_due_number_in_place(Value* target, float x) {
  text_at(target->text)[0] = '\0';
  target->number = x;
}

/// A new VALUE with a copy of the text, the same number and the same owner.
Value* copy_value(const Value* v);

}  // namespace quib
