#include "records/fields.h"

#include <cmath>
#include <cstring>
#include <string>

#include "driver/exit.h"
#include "records/counter_text.h"
#include "records/record_reader.h"
#include "runtime/array.h"
#include "runtime/limits.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {
namespace {

Value* record_cell = nullptr;  // element 0's VALUE, reached on every record
Assoc* field_elements[kFieldCount];

// Where each field of the current record lies in the record buffer, for the
// fields whose texts have not been stored yet.
struct PendingField {
  uint16_t start;
  uint16_t length;
};
PendingField pending[kFieldCount];
uint64_t pending_low = 0;   // fields 1..63
uint64_t pending_high = 0;  // fields 64..99

// Text blocks kept back from the last record, one per field at most, so that
// storing a field of similar length costs a copy and no heap request. A
// spare belongs to no VALUE; the heap takes them all back when it runs short.
Ref spare_blocks[kFieldCount];

void release_spare_blocks() {
  for (Ref& block : spare_blocks) {
    heap_free_text(block);
    block = 0;
  }
}

bool is_pending(int n) { return n < 64 ? (pending_low >> n) & 1 : (pending_high >> (n - 64)) & 1; }
void set_pending(int n) { (n < 64 ? pending_low : pending_high) |= uint64_t{1} << (n & 63); }
void clear_pending(int n) { (n < 64 ? pending_low : pending_high) &= ~(uint64_t{1} << (n & 63)); }

// Which bytes separate fields, derived from FS's text. FS may change between
// records, so the table is checked once per split and rebuilt on a change.
struct FieldSeparators {
  bool valid = false;
  std::string fs;
  unsigned char rs0 = 0;
  bool separates[256];
  bool ends_field[256];  // a separator, the first character of RS, or NUL
};
FieldSeparators separators;

const FieldSeparators& current_separators() {
  const char* fs = text_of(symbol_value(fs_symbol));
  const auto rs0 = static_cast<unsigned char>(text_of(symbol_value(rs_symbol))[0]);
  if (!separators.valid || separators.rs0 != rs0 || separators.fs != fs) {
    separators.valid = true;
    separators.fs = fs;
    separators.rs0 = rs0;
    std::memset(separators.separates, 0, sizeof separators.separates);
    for (const char* p = fs; *p; ++p) separators.separates[static_cast<unsigned char>(*p)] = true;
    std::memcpy(separators.ends_field, separators.separates, sizeof separators.ends_field);
    separators.ends_field[0] = true;
    separators.ends_field[rs0] = true;
  }
  return separators;
}

Symbol* nf() {
  if (!nf_symbol) nf_symbol = lookup_symbol("NF");
  return nf_symbol;
}

Assoc* new_field_element(Value* key) {
  Assoc* element = new_assoc();
  element->key = ref_of(key);
  element->value = ref_of(new_value());
  element->owner = ref_of(field_array);
  return element;
}

// The list is built in field order; a field whose element carries another
// number means the list was disturbed, and the run cannot go on safely.
[[noreturn]] void report_field_mismatch(int counter, const Assoc* element, const char* field,
                                        size_t field_length) {
  float key_number = element ? deref<Value>(element->key)->number : -1.0f;
  std::string field_text(field, field_length);
  fatal_errorf(kMsgFieldMismatch, static_cast<double>(counter), static_cast<double>(key_number),
               record_text(), field_text.c_str());
}

}  // namespace

void init_fields() {
  heap_short_hook = release_spare_blocks;
  Value* zero_key = new_value();
  store_text(zero_key, "0.000000");
  zero_key->number = 0;
  Assoc* element = new_field_element(zero_key);
  field_array->target = ref_of(element);
  record_cell = deref<Value>(element->value);
  field_elements[0] = element;
  for (int n = 1; n < kFieldCount; ++n) {
    Value* key = new_value();
    set_number(key, static_cast<float>(n));
    Assoc* next = new_field_element(key);
    next->field_number = static_cast<uint8_t>(n);
    field_elements[n] = next;
    element->next = ref_of(next);
    element = next;
  }
  element->last = 1;
}

namespace {
// Reads a pending field's number straight from the record buffer, with its
// end terminated for the moment (the buffer is this subsystem's own).
void scan_pending_number(int n) {
  char* text = const_cast<char*>(record_text()) + pending[n].start;
  // Most fields that are not numbers show it at their first character.
  const char first = text[0];
  if (!(first >= '0' && first <= '9') && first != '.' && first != '+' && first != '-') return;
  const char saved = text[pending[n].length];
  text[pending[n].length] = '\0';
  scan_number_from(deref<Value>(field_elements[n]->value), text);
  text[pending[n].length] = saved;
}
}  // namespace

void record_text_pending(size_t length) {
  pending[0] = {0, static_cast<uint16_t>(length)};
  set_pending(0);
  field_texts_pending = true;
}

void store_pending_field(int n) {
  if (n < 0 || n >= kFieldCount || !is_pending(n)) return;
  clear_pending(n);
  field_texts_pending = pending_low != 0 || pending_high != 0;
  Value* cell = deref<Value>(field_elements[n]->value);
  const char* text = record_text() + pending[n].start;
  const size_t length = pending[n].length;
  if (Ref spare = spare_blocks[n]) {
    spare_blocks[n] = 0;
    // The same fit as store_text's in-place rule, so that a short field
    // does not hold on to a long field's block.
    const size_t capacity = heap_text_capacity(spare);
    if (!cell->text && length < capacity && length + 64 >= capacity) {
      cell->text = spare;
      char* dest = text_at(spare);
      std::memcpy(dest, text, length);
      dest[length] = '\0';
      scan_number(cell);
      return;
    }
    heap_free_text(spare);
  }
  store_text(cell, text, length);
  scan_number(cell);
}

void store_pending_fields() {
  for (int n = 0; field_texts_pending && n < kFieldCount; ++n) store_pending_field(n);
}

Assoc* field_element_for(const Value* subscript) {
  // Every field's key is the six-decimal text of its number, so only that
  // element can match; comparing its key text keeps the lookup exact.
  const float x = subscript->number;
  if (!(x >= 0 && x < kFieldCount)) return nullptr;
  const int n = static_cast<int>(x);
  if (n != x || !field_elements[n]) return nullptr;
  Assoc* element = field_elements[n];
  return std::strcmp(text_of(deref<Value>(element->key)), text_of(subscript)) == 0 ? element
                                                                                   : nullptr;
}

void split_record() {
  const FieldSeparators& sep = current_separators();
  const bool* separates = sep.separates;
  const bool* ends_field = sep.ends_field;
  const unsigned char rs0 = sep.rs0;
  const unsigned char* record = reinterpret_cast<const unsigned char*>(record_text());
  const unsigned char* p = record;
  int counter = 1;
  uint64_t found = 0;  // pending bits of fields 1..63; the rest are set one by one
  if (*p) {
    for (;;) {
      while (separates[*p]) ++p;
      if (*p == '\0' || *p == rs0) break;
      const unsigned char* start = p;
      while (!ends_field[*p]) ++p;
      if (counter == kFieldCount) fatal_error(kMsgTooManyFields);
      // The list was built in field order: its element for this field must
      // carry the field's number in its key.
      const Assoc* element = field_elements[counter];
      const float key = deref<Value>(element->key)->number;
      if (!(key >= static_cast<float>(counter) && key < static_cast<float>(counter + 1))) {
        report_field_mismatch(counter, element, reinterpret_cast<const char*>(start),
                              static_cast<size_t>(p - start));
      }
      pending[counter] = {static_cast<uint16_t>(start - record), static_cast<uint16_t>(p - start)};
      if (counter < 64) {
        found |= uint64_t{1} << counter;
      } else {
        set_pending(counter);
      }
      ++counter;
      if (*p == '\0' || *p == rs0) break;
    }
  }
  if (found) {
    pending_low |= found;
    field_texts_pending = true;
  }
  if (pending_high) field_texts_pending = true;
  static CounterText nf_text;
  nf_text.set(symbol_value(nf()), static_cast<float>(counter - 1));
}

void clear_fields() {
  // NF is the program's to change: truncated, compared as a double so that
  // any number (negative, huge, not a number) is safe. Elements a program
  // appended after the 100 fields are ordinary array elements and stay.
  const double last_position = std::trunc(static_cast<double>(symbol_value(nf())->number));
  // Fields above NF keep their texts for the next record: store them
  // before the record buffer is reused. A field the program never reached
  // still leaves its number in its element, as a stored text would have.
  for (int half = 0; half < 2; ++half) {
    uint64_t bits = half ? pending_high : pending_low;
    while (bits) {
      const int n = half * 64 + __builtin_ctzll(bits);
      bits &= bits - 1;
      if (n > last_position) {
        store_pending_field(n);
      } else {
        scan_pending_number(n);
      }
    }
  }
  pending_low = pending_high = 0;
  field_texts_pending = false;
  int position = 0;
  for (Assoc* a = first_element(field_array);
       a && position < kFieldCount && position <= last_position; a = next_element(a), ++position) {
    Value* cell = deref<Value>(a->value);
    if (!cell->text) continue;
    if (!spare_blocks[position]) {
      spare_blocks[position] = cell->text;
      cell->text = 0;
    } else {
      release_text(cell);
    }
  }
}

Value* whole_record_value() {
  store_pending_field(0);
  return record_cell;
}

}  // namespace quib
