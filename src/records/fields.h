// The field array "$$$$": element 0 holds $0, element n field n. Records are
// split into it eagerly and its texts released after each record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/field_elements.h"
#include "runtime/layout.h"

namespace quib {

/// The SYMBOL of NF, remembered by the run loop before anything is read.
inline Symbol* nf_symbol = nullptr;

/// Builds the 100 elements of the field array (once, before BEGIN).
void init_fields();
/// Splits the record into fields 1, 2, ... by the characters of FS; sets NF.
void split_record();
/// The split of a record of 1 to 63 bytes that follows a cleared one (no
/// field text waits), with $0's text made pending as well: the same
/// places, rooms, heap requests and NF as record_text_pending and
/// split_record give it, where no cell of fields 0..63 holds a text and
/// $0's spare block is its room. False, with nothing changed, in any other
/// case.
bool split_quickly();
/// split_quickly for a record no longer than 16 bytes.
bool split_quickly_in_first_group();
/// split_quickly for a record read while a getline holds the fields of
/// the one before (hold_pending_fields_in_place), where $0 may also have
/// been reached at a read holding no field by reference
/// (fields_unreferenced) and still have no text of its own. When it
/// splits, it settles the held fields as settle_held_fields(true) does.
bool split_quickly_holding();
/// Releases the texts of elements 0 to NF after a record.
void clear_fields();

/// The field texts of a record are stored in their elements when the
/// program first reaches them, not while splitting: the split finds the
/// fields (and raises its errors) at once, and gives each element the block
/// its text will take, so the heap fills as if every text were stored; but
/// most programs read only a few of them. The record buffer holds the texts
/// until then.
inline bool field_texts_pending = false;
/// The record just read is $0's text, stored like the fields' when first
/// reached.
void record_text_pending(size_t length);
/// Stores the pending text of field `n` (0 for $0), if it still waits.
void store_pending_field(int n);
// reach_field(n), the program reaching field n: runtime/field_elements.h.
/// Stores every pending field text (before the record buffer changes).
void store_pending_fields();
/// Before getline reads the next record into the buffer: the fields still
/// waiting keep the rooms their stores would fill and read their numbers,
/// but their bytes are only copied aside. After the new record is split
/// (`record_read`) or the input has ended, settle_held_fields writes the
/// old texts of the fields the new record did not give a text, which keep
/// them; the others have or wait for their new texts.
void hold_pending_fields();
void settle_held_fields(bool record_read);
/// hold_pending_fields in two steps, for a read that may leave the old
/// record's bytes where they lie: the fields are held with their texts
/// read from the record itself, and keep_held_bytes copies those bytes
/// aside, as hold_pending_fields does, before anything may overwrite them
/// (a refill of the input block, a record gathered in the record buffer).
void hold_pending_fields_in_place();
void keep_held_bytes();
/// Set around a read at a point where nothing holds a field's VALUE by
/// reference (no entry on the evaluation stack, no binding slot read again
/// before it is bound anew): the fields still waiting, reached or not (a
/// field lent where it lies is reached), stay waiting through the read, the
/// record's too: their rooms are kept and their bytes copied aside, as for
/// any waiting field, rather than their texts stored.
inline bool fields_unreferenced = false;
/// Whether hold_pending_fields kept any field that settle_held_fields has
/// not settled yet.
inline bool fields_held = false;
/// Which fields' numbers are read, from a record the program did not look
/// at as well as when reached (bit n for field n in low/high; all of them
/// until told otherwise). The texts of the rest are stored without reading
/// a number.
void set_observed_field_numbers(uint64_t low, uint64_t high);
/// Whether no instruction names NF: it is then set only where its text
/// changes length, and the clearing after a record counts the fields of
/// the last split.
void note_unnamed_field_count(bool unnamed);
/// Whether no instruction names FS: its text is then read once, at the
/// first split, and never looked at again.
void note_unnamed_field_separator(bool unnamed);
// field_element_for(subscript), field n's element: runtime/field_elements.h.
/// ELEMENT instructions whose subscript is a constant that names a field
/// (and that no instruction writes) reach that field's cell without a
/// lookup: told once before the run.
void name_constant_field(Ref element_instruction, int n, bool read_in_place);
void forget_constant_fields();
/// The cell of the field that the ELEMENT instruction `in` names by such a
/// constant, reached as array_element would reach it; null for any other.
Value* constant_field_cell(const Instruction* in);
/// What the field analysis told the field array about the ELEMENT `in`,
/// for a listing of the plan: the field it names by a constant (-1 for
/// none), whether that element may be read where its text lies, and
/// whether the field's number is read (when it is reached and from the
/// records that skip it).
struct FieldNotes {
  int field = -1;
  bool read_in_place = false;
  bool number_read = false;
};
FieldNotes field_notes_of(const Instruction* in);
/// For an ELEMENT named with `read_in_place`: its element is read once,
/// right after it, by a MATCHOP or by a built-in that reads the text of
/// its last argument alone (length, sub, gsub, print). When the field's text still
/// waits in the record buffer, that reader may read it there: the field is
/// reached, its cell given to `*cell`, and the text, terminated for the
/// moment, is returned; its store (into the block the split reserved for
/// it) is put off until something else reaches the field. Null, with
/// nothing done, in any other case. The
/// text's length goes to `*length`; the record buffer's padding leaves at
/// least 31 readable bytes after its end.
const char* lend_field_text(const Instruction* element, Value** cell, size_t* length);
/// The same, for an element pushed as the last argument of a built-in.
const char* lend_field_text_to_call(const Instruction* element, Value** cell, size_t* length);
/// The same, for an element handed as the first argument to a built-in's
/// body for it, which is given the text itself.
const char* lend_first_argument_text(const Instruction* element, Value** cell, size_t* length);
/// For length, which reads only the text's length: the field is reached
/// as lend_first_argument_text reaches it, and its cell and length given,
/// but its text is neither terminated nor returned, and no
/// return_field_text follows. A null cell, with nothing done, where that
/// would lend nothing. (Two words, returned in registers.)
struct LentLength {
  Value* cell;
  size_t length;
};
LentLength lend_field_length(const Instruction* element);
/// For a reader that takes a field's bytes where they lie, knowing their
/// length: the field is reached as lend_first_argument_text reaches it, and
/// its cell and its place in the record buffer given, but nothing is
/// terminated or lent, and no return_field_text follows. A null cell, with
/// nothing done, where that would lend nothing. (Two words, returned in
/// registers.)
struct WaitingField {
  Value* cell;
  uint32_t start;  // in record_text()
  uint32_t length;
};
WaitingField reach_waiting_field(const Instruction* element);
/// Ends the loan: the byte after the field is put back.
void return_field_text();
/// The cell and text of the field lent to a built-in, while it is.
inline const Value* lent_cell = nullptr;
inline const char* lent_text = nullptr;
inline size_t lent_length = 0;
/// While a field's text is lent: that text when `cell` is the field's
/// cell, else null. The built-ins that may be lent a field read their
/// argument's text through it.
inline const char* lent_text_for(const Value* cell) {
  return cell && cell == lent_cell ? lent_text : nullptr;
}
/// Whether a text that starts with `c` can be numeric: most words show at
/// their first character that they are not.
inline bool may_start_number(char c) {
  // Every such character is below 64: one bit of a word each, so that a
  // letter fails at one compare.
  constexpr uint64_t kStarts =
      uint64_t{0x3ff} << '0' | uint64_t{1} << '.' | uint64_t{1} << '+' | uint64_t{1} << '-';
  const auto byte = static_cast<unsigned char>(c);
  return byte < 64 && (kStarts >> byte) & 1;
}
/// While a field's text is lent to a built-in: stores it in its cell (the
/// room the split reserved for it) and ends the lending to the built-in,
/// which then reads the cell as any other; the byte after the field stays
/// terminated until return_field_text. For a reader that needs the number
/// as well as the text.
void store_lent_field();
/// The VALUE of element 0 ($0), its text stored if it was still pending.
Value* whole_record_value();

}  // namespace quib
