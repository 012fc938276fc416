#include "records/fields.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "driver/exit.h"
#include "plan/tables.h"
#include "records/byte_set.h"
#include "records/counter_text.h"
#include "records/record_reader.h"
#include "runtime/array.h"
#include "runtime/fast_paths.h"
#include "runtime/limits.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/text_bytes.h"
#include "runtime/value.h"

namespace quib {
namespace {

Value* record_cell = nullptr;  // element 0's VALUE, reached on every record
Assoc* field_elements[kFieldCount];
Value* field_cells[kFieldCount];              // each element's VALUE
const float* field_key_numbers[kFieldCount];  // the number of each element's key

// Where each field of the current record lies in the record buffer, for the
// fields whose texts have not been stored yet.
struct PendingField {
  uint16_t start;
  uint16_t length;
};
PendingField pending[kFieldCount];
uint64_t pending_low = 0;   // fields 1..63
uint64_t pending_high = 0;  // fields 64..99
// Elements whose VALUEs may hold a text: those the program or the split
// reached since their texts were last released. Others need no look. The
// program may also hold those VALUEs by reference until the record ends.
uint64_t touched_low = 0;
uint64_t touched_high = 0;
// Fields whose numbers the program can observe (see plan/field_use.h); the
// others are only ever read as texts, so storing their texts scans nothing.
uint64_t observed_low = ~uint64_t{0};
uint64_t observed_high = ~uint64_t{0};
bool observed(int n) { return n < 64 ? (observed_low >> n) & 1 : (observed_high >> (n - 64)) & 1; }

// The fields whose texts a getline kept from the record before the one it
// read (hold_pending_fields); their bytes are copied to held_bytes.
uint64_t held_low = 0;
uint64_t held_high = 0;

// The text block each field had in the last record, kept back when its text
// was released, so that the next record's field of a similar length takes it
// without a heap request. A spare belongs to no VALUE; the heap takes them
// back when it runs short. Both builds keep them alike, so the heap places
// every block the same way in both.
Ref spare_blocks[kFieldCount];
// For each spare block, its capacity less one (kNoSpare without a block),
// kept beside it so that the split's fit test reads no block header: a text
// of `length` bytes fits the spare exactly when spare_top - length < 64, as
// fits_in_place has it.
constexpr uint32_t kNoSpare = ~uint32_t{0};
uint32_t spare_top[kFieldCount];
// The same as a byte, for the texts of a record under 64 bytes: a
// spare_top of 127 or more takes none of them, as no spare at all.
uint8_t spare_room[kFieldCount];
void set_spare(int n, Ref block) {
  spare_blocks[n] = block;
  const uint32_t top = block ? static_cast<uint32_t>(heap_text_capacity(block) - 1) : kNoSpare;
  spare_top[n] = top;
  spare_room[n] = static_cast<uint8_t>(top < 127 ? top : 127);
}

// Where the fields of a short record lie, and whether each fits its spare,
// follow from the mask of its separators alone (the bits past its end set)
// and from the spare_room of its fields. Records mostly repeat a few such
// layouts, so a short record of up to kLayoutFields fields whose every
// field fitted is remembered with its places, for as long as the rooms of
// fields 1..kLayoutFields stay as they were: the next record of that layout
// takes no room and raises no error (its keys were checked), and its split
// is a copy of the places. A slot is the layout's only while both its mask
// and the rooms' generation match.
constexpr int kLayoutFields = 8;
struct KnownLayout {
  uint8_t places[2 * kLayoutFields];  // start and length of fields 1..8
  uint64_t separators;
  uint32_t generation;
  uint16_t count;
  uint16_t fields;  // the bits of fields 1..count
};
// Data of a few fields of varying widths shows one or two thousand
// layouts: 4096 slots keep most of them apart (1024 let a tenth of the
// records of such data miss).
constexpr int kLayoutSlotBits = 12;
KnownLayout known_layouts[1 << kLayoutSlotBits];
uint32_t layout_generation = 1;
uint64_t layout_rooms = 0;  // spare_room[1..8] in this generation

uint64_t first_rooms() {
  uint64_t rooms;
  std::memcpy(&rooms, spare_room + 1, sizeof rooms);
  return rooms;
}
[[gnu::noinline]] void forget_layouts() {
  layout_rooms = first_rooms();
  if (++layout_generation == 0) {
    std::memset(known_layouts, 0, sizeof known_layouts);
    layout_generation = 1;
  }
}
KnownLayout& layout_slot(uint64_t separators) {
  return known_layouts[(separators * 0x9E3779B97F4A7C15u) >> (64 - kLayoutSlotBits)];
}
// The layout remembered for this mask, or null.
inline const KnownLayout* known_layout(uint64_t separators) {
  if (first_rooms() != layout_rooms) [[unlikely]]
    forget_layouts();
  const KnownLayout& slot = layout_slot(separators);
  return slot.separators == separators && slot.generation == layout_generation ? &slot : nullptr;
}
// Remembers the layout split_short_record has just placed, each field
// having fitted.
[[gnu::noinline]] void remember_layout(uint64_t separators, int count) {
  KnownLayout& slot = layout_slot(separators);
  std::memset(slot.places, 0, sizeof slot.places);
  for (int n = 1; n <= count; ++n) {
    slot.places[2 * n - 2] = static_cast<uint8_t>(pending[n].start);
    slot.places[2 * n - 1] = static_cast<uint8_t>(pending[n].length);
  }
  slot.separators = separators;
  slot.generation = layout_generation;
  slot.count = static_cast<uint16_t>(count);
  slot.fields = static_cast<uint16_t>((2u << count) - 2);
}
// Writes the places of the layout's fields, and no other.
[[gnu::noinline]] void write_known_places_one_by_one(const KnownLayout& layout) {
  for (int n = 1; n <= layout.count; ++n)
    pending[n] = {layout.places[2 * n - 2], layout.places[2 * n - 1]};
}
// The split of a record of a known layout: the places of its fields are
// written and the fields marked pending. Returns the count. `kMayHold`:
// a getline may hold the fields of the record before.
template <bool kMayHold = true>
inline int take_known_layout(const KnownLayout& layout) {
#if defined(__SSE2__)
  // Mostly all 8 places at once, each byte widened to the 16-bit half of
  // a place; those past the count belong to no field, unless a getline
  // holds fields of the record before there, whose places they are.
  if (!kMayHold || !fields_held || !(held_low & 0x1fe & ~uint64_t{layout.fields})) [[likely]] {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(layout.places));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&pending[1]), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&pending[5]), _mm_unpackhi_epi8(bytes, zero));
  } else {
    write_known_places_one_by_one(layout);
  }
#else
  write_known_places_one_by_one(layout);
#endif
  pending_low |= layout.fields;
  return layout.count;
}

// A copy of the bytes of the record whose fields a getline kept (held_low,
// held_high), where their texts lie at their old places.
char held_bytes[kMaxBuffer];
// Where the kept texts are read from: the old record where it lies, while
// the read leaves it there, else held_bytes.
const char* held_source = held_bytes;
// The number of fields the last split found.
int split_count = 0;
// NF's number and text. While no instruction names NF, nothing but the
// clearing after each record reads it, and that reads split_count instead:
// NF is then set only where its text changes length.
CounterText nf_text;
bool nf_unnamed = false;
// Whether the last short split took a field's room elsewhere than in its
// spare block.
bool split_took_room = false;

// Numbers put off: a field whose text the program skipped, and whose text
// sets the number whatever it was before (a digit, then digits and
// periods, at most 8 bytes), keeps a copy of that text here instead of
// having its number read after the record. The number is read from the copy
// when the program next reaches the field, or when a later text of the
// field might leave the number as it is. Bit n for field n (1..99); a
// field is reached through store_pending_text or settle_due.
uint64_t due_low = 0;
uint64_t due_high = 0;
char due_texts[kFieldCount][8];
uint8_t due_lengths[kFieldCount];
void read_due_number(int n);
inline void settle_due(int n) {
  if ((n < 64 ? due_low >> n : due_high >> (n - 64)) & 1) [[unlikely]]
    read_due_number(n);
}

void touch(int n) { (n < 64 ? touched_low : touched_high) |= uint64_t{1} << (n & 63); }
bool is_pending(int n) { return n < 64 ? (pending_low >> n) & 1 : (pending_high >> (n - 64)) & 1; }
void set_pending(int n) { (n < 64 ? pending_low : pending_high) |= uint64_t{1} << (n & 63); }

// A field whose text waits, with no block of its own yet: the split found
// its spare block fitting, and that block is its room, kept where it is.
// A field a getline kept from the record before (hold_pending_fields) keeps
// its room the same way until its old text is written or a new one waits.
bool is_held(int n) { return n < 64 ? (held_low >> n) & 1 : (held_high >> (n - 64)) & 1; }
bool room_in_spare(int n) { return (is_pending(n) || is_held(n)) && !field_cells[n]->text; }
// A room kept in the spare block becomes the cell's own text block.
void take_room_from_spare(int n) {
  field_cells[n]->text = spare_blocks[n];
  set_spare(n, 0);
}

void release_spare_blocks() {
  for (int n = 0; n < kFieldCount; ++n) {
    if (room_in_spare(n)) continue;  // taken, as the stored text would take it
    heap_free_text(spare_blocks[n]);
    set_spare(n, 0);
  }
}

// Which bytes separate fields, derived from FS's text. FS may change between
// records, so the set is checked once per split and rebuilt on a change.
struct FieldSeparators {
  KeptText fs;
  ByteSet separates;
  bool unnamed = false;  // no instruction names FS
  bool fixed = false;    // unnamed, and the set built: FS cannot change now
};
FieldSeparators separators;

[[gnu::noinline]] void rebuild_separators(const Value* variable) {
  const char* fs = text_of(variable);
  separators.fs.keep(fs);
  separators.separates.clear();
  for (const char* p = fs; *p; ++p) separators.separates.add(static_cast<unsigned char>(*p));
  separators.fixed = separators.unnamed;
}

const FieldSeparators& current_separators() {
  if (kFastPaths && separators.fixed) return separators;
  const Value* variable = symbol_value(fs_symbol);
  if (!separators.fs.same_as(variable)) [[unlikely]]
    rebuild_separators(variable);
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
[[noreturn]] void report_field_mismatch(int counter) {
  const std::string field_text(record_text() + pending[counter].start, pending[counter].length);
  fatal_errorf(kMsgFieldMismatch, static_cast<double>(counter),
               static_cast<double>(*field_key_numbers[counter]), record_text(), field_text.c_str());
}

// Whether field `counter`'s element carries that number in its key,
// truncated (a NaN or a number out of range never does).
bool key_fits(int counter) {
  const float key = *field_key_numbers[counter];
  return key >= static_cast<float>(counter) && key < static_cast<float>(counter + 1);
}

// The keys are copies no instruction can reach, so a position whose key
// was found in order once stays in order for the run.
int keys_in_order = 0;  // positions 1..keys_in_order checked
void check_field_order(int count) {
  for (int n = keys_in_order + 1; n <= count; ++n) {
    if (!key_fits(n)) report_field_mismatch(n);
  }
  if (count > keys_in_order) keys_in_order = count;
}

// Bits of the positions below k (0..100), as the two words of a field set.
void positions_below(int k, uint64_t* low, uint64_t* high) {
  *low = k >= 64 ? ~uint64_t{0} : k <= 0 ? 0 : (uint64_t{1} << k) - 1;
  *high = k <= 64 ? 0 : (uint64_t{1} << (k - 64)) - 1;
}

// Takes the room field n's text needs (n pending, its place found) as
// store_text would take it for the cell, without the bytes: every heap
// request succeeds or fails as if the text were stored at the split, and
// the store, when it comes, is a copy. Mostly the field's spare block fits;
// it stays where it is, as the field's room, until the store moves it.
[[gnu::noinline]] void reserve_field_block_elsewhere(int n) {
  Value* cell = field_cells[n];
  const size_t length = pending[n].length;
  if (Ref spare = spare_blocks[n]; spare && !cell->text) {
    if (is_held(n)) {
      // The spare block is the room of the text the field still has: it
      // is resized, as a store into the cell would resize that text.
      take_room_from_spare(n);
    } else {
      set_spare(n, 0);
      heap_free_text(spare);  // too small or too large for this text
    }
  }
  reserve_text(cell, length);
  touch(n);
}
// Whether field n's spare block is the room for a text of `length` bytes.
inline bool spare_fits(int n, size_t length) {
  return spare_top[n] - static_cast<uint32_t>(length) < 64 && !field_cells[n]->text;
}
inline void reserve_field_block(int n) {
  if (!spare_fits(n, pending[n].length)) [[unlikely]]
    reserve_field_block_elsewhere(n);
}
}  // namespace

void init_fields() {
  add_heap_short_hook(release_spare_blocks);
  for (int n = 0; n < kFieldCount; ++n) set_spare(n, spare_blocks[n]);
  forget_layouts();
  forget_constant_fields();
  keys_in_order = 0;
  pending_low = pending_high = 0;
  touched_low = touched_high = 0;
  due_low = due_high = 0;
  held_low = held_high = 0;
  fields_held = false;
  field_texts_pending = false;
  Value* zero_key = new_value();
  store_text(zero_key, "0.000000");
  zero_key->number = 0;
  Assoc* element = new_field_element(zero_key);
  field_array->target = ref_of(element);
  record_cell = deref<Value>(element->value);
  field_elements[0] = element;
  field_cells[0] = record_cell;
  field_key_numbers[0] = &zero_key->number;
  for (int n = 1; n < kFieldCount; ++n) {
    Value* key = new_value();
    set_number(key, static_cast<float>(n));
    Assoc* next = new_field_element(key);
    next->field_number = static_cast<uint8_t>(n);
    field_elements[n] = next;
    field_cells[n] = deref<Value>(next->value);
    field_key_numbers[n] = &key->number;
    element->next = ref_of(next);
    element = next;
  }
  element->last = 1;
}

namespace {
constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

// The usual numeric field, an optional sign and at most 7 digits with at
// most one period among them, read from its `length` bytes in one pass:
// the digits as a whole number over the power of ten of the decimals, the
// quotient the value layer's scan gives such a text. False, with nothing
// read, for any other text (those go the general way).
inline bool scan_plain_decimal(const char* text, size_t length, float* out) {
  if (!kFastPaths) return false;  // every number is read by the general scan
  const char* p = text;
  const char* const end = text + length;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (end - p > 8) return false;  // more than 7 digits and a period
  uint32_t digits = 0;
  const char* q = p;
  unsigned d;
  while (q < end && (d = static_cast<unsigned char>(*q) - unsigned{'0'}) < 10) {
    digits = digits * 10 + d;
    ++q;
  }
  long count = q - p;
  long decimals = 0;
  if (q < end) {
    if (*q != '.') return false;
    const char* const fraction = ++q;
    while (q < end && (d = static_cast<unsigned char>(*q) - unsigned{'0'}) < 10) {
      digits = digits * 10 + d;
      ++q;
    }
    if (q < end) return false;
    decimals = q - fraction;
    count += decimals;
  }
  if (count == 0 || count > 7) return false;
  const float x = static_cast<float>(digits) / kPowersOfTen[decimals];
  *out = negative ? -x : x;
  return true;
}

// Reads a put-off number from its copy.
[[gnu::noinline]] void read_due_number(int n) {
  (n < 64 ? due_low : due_high) &= ~(uint64_t{1} << (n & 63));
  char text[sizeof due_texts[0] + 1];
  const size_t length = due_lengths[n];
  std::memcpy(text, due_texts[n], sizeof due_texts[0]);
  text[length] = '\0';
  if (float x; scan_plain_decimal(text, length, &x)) {
    field_cells[n]->number = x;
    return;
  }
  scan_number_from(field_cells[n], text);
}

// Whether the `length` bytes (1..8) of a text in the record buffer, whose
// padding lets 8 bytes be read, are a digit and then digits and periods:
// a text that looks numeric and scans, so the number it gives does not
// depend on the one before.
inline bool sets_number(const char* text, size_t length) {
  if (static_cast<unsigned char>(text[0]) - unsigned{'0'} >= 10) return false;
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
  uint64_t word;
  std::memcpy(&word, text, sizeof word);
  const uint64_t tops = (kOnes * 0x80) >> (64 - 8 * length);  // the text's bytes
  // The top bit of each byte that is not a digit, and of each period.
  const uint64_t digit = word ^ (kOnes * '0');
  const uint64_t not_digit = ((digit & kLow7) + kOnes * 0x76) | digit;
  const uint64_t dot = word ^ (kOnes * '.');
  const uint64_t period = ~(((dot & kLow7) + kLow7) | dot | kLow7);
  return (not_digit & ~period & tops) == 0;
}

// Reads a pending field's number straight from the record buffer, with its
// end terminated for the moment (the buffer is this subsystem's own).
[[gnu::noinline]] void scan_pending_text(int n, char* text, size_t length) {
  settle_due(n);  // this text may leave the number as it is
  if (float x; scan_plain_decimal(text, length, &x)) {
    field_cells[n]->number = x;
    return;
  }
  const char saved = text[length];
  text[length] = '\0';
  scan_number_from(field_cells[n], text);
  text[length] = saved;
}
// Most of the texts scanned here are records and fields the program did not
// read, mostly words, which show at their first byte that they leave the
// number as it is: they need no call.
inline void scan_pending_number_now(int n) {
  char* text = const_cast<char*>(record_text()) + pending[n].start;
  if (may_start_number(text[0])) scan_pending_text(n, text, pending[n].length);
}
// Reads the number of a field the program skipped, or puts it off.
[[gnu::noinline]] void skip_pending_number(int n, char* text, size_t length) {
  if (length <= sizeof due_texts[0] && n > 0 && sets_number(text, length)) {
    std::memcpy(due_texts[n], text, sizeof due_texts[0]);
    due_lengths[n] = static_cast<uint8_t>(length);
    (n < 64 ? due_low : due_high) |= uint64_t{1} << (n & 63);
    return;
  }
  scan_pending_text(n, text, length);
}
// The same for a field after its record: its number may be put off.
inline void scan_pending_number(int n) {
  char* text = const_cast<char*>(record_text()) + pending[n].start;
  if (!may_start_number(text[0])) return;
  if (kFastPaths) {
    skip_pending_number(n, text, pending[n].length);
  } else {
    scan_pending_text(n, text, pending[n].length);
  }
}
}  // namespace

void note_unnamed_field_count(bool unnamed) {
  nf_unnamed = unnamed;
  nf_text.set_unnamed(unnamed);
}

void note_unnamed_field_separator(bool unnamed) {
  separators.unnamed = unnamed;
  separators.fixed = false;
}

void set_observed_field_numbers(uint64_t low, uint64_t high) {
  observed_low = low;
  observed_high = high;
}

void record_text_pending(size_t length) {
  pending[0] = {0, static_cast<uint16_t>(length)};
  set_pending(0);
  field_texts_pending = true;
  reserve_field_block(0);
  // The plain machine stores $0 as soon as it is read.
  if (!kFastPaths) store_pending_field(0);
}

namespace {
// Copies a field's `n` bytes from the record buffer into its block. Most
// fields are short, so those of up to 16 bytes skip the wide moves.
[[gnu::always_inline]] inline void copy_field_bytes(char* dest, const char* src, size_t n) {
  if (!kFastPaths || n > 16) {
    move_bytes(dest, src, n);
  } else {
    move_short_bytes(dest, src, n);
  }
}

// Stores field n's pending text (n in range and pending) in the room
// reserved for it, scanning its number; the caller has touched the element.
void store_pending_text(int n) {
  // No longer pending, and a number put off read: the text may leave the
  // number as it is.
  const uint64_t bit = uint64_t{1} << (n & 63);
  if (n < 64) [[likely]] {
    pending_low &= ~bit;
    if (due_low & bit) [[unlikely]]
      read_due_number(n);
  } else {
    pending_high &= ~bit;
    if (due_high & bit) [[unlikely]]
      read_due_number(n);
  }
  Value* cell = field_cells[n];
  // Pending without a block of its own: its room is the spare block.
  if (!cell->text) take_room_from_spare(n);
  field_texts_pending = pending_low != 0 || pending_high != 0;
  const size_t length = pending[n].length;
  char* dest = text_at(cell->text);
  copy_field_bytes(dest, record_text() + pending[n].start, length);
  dest[length] = '\0';
  forget_text_kind(cell->text);
  if (!observed(n)) return;
  // What scan_number leaves for such texts, read without measuring them.
  // Digits first: they are the usual start of a field whose number is read.
  const auto first = static_cast<unsigned char>(dest[0]);
  if (kFastPaths && first - unsigned{'0'} >= 10 && !may_start_number(dest[0])) {
    mark_text_numeric(cell->text, false);
    return;
  }
  if (float x; scan_plain_decimal(dest, length, &x)) {
    cell->number = x;
    mark_text_numeric(cell->text, true);
    return;
  }
  scan_number(cell);
}

// Reaches field n (in range): touched, and its text stored if it waits
// (which reads a number put off), or else a number put off read.
inline void reach_field_in_range(int n) {
  touch(n);
  if (field_texts_pending && is_pending(n)) {
    store_pending_text(n);
  } else {
    settle_due(n);
  }
}
}  // namespace

void reach_field(int n) {
  if (n >= 0 && n < kFieldCount) reach_field_in_range(n);
}

void store_pending_field(int n) {
  if (n < 0 || n >= kFieldCount || !is_pending(n)) return;
  touch(n);
  store_pending_text(n);
}

void store_pending_fields() {
  for (int n = 0; field_texts_pending && n < kFieldCount; ++n) store_pending_field(n);
}

void hold_pending_fields() {
  hold_pending_fields_in_place();
  keep_held_bytes();
}

void keep_held_bytes() {
  if (!fields_held || held_source == held_bytes) return;
  // Every held field is one the last split found, so the fields lie in
  // the record in the order of their numbers: the highest ends last, and
  // $0, the whole record, ends at least as far. Their places are still
  // those of the old record: no split has run since they were held.
  const int top = held_high ? 127 - __builtin_clzll(held_high) : 63 - __builtin_clzll(held_low);
  size_t extent = size_t{pending[top].start} + pending[top].length;
  if ((held_low & 1) && pending[0].length > extent) extent = pending[0].length;
  std::memcpy(held_bytes, held_source, extent);
  held_source = held_bytes;
}

void hold_pending_fields_in_place() {
  if (!kFastPaths) {  // the plain machine stored every text at the split
    store_pending_fields();
    return;
  }
  if (!field_texts_pending) return;
  // A waiting field the program has reached (one lent where it lies) may be
  // held by reference: it takes its text now.
  if (!fields_unreferenced) {
    for (uint64_t bits = pending_low & touched_low; bits; bits &= bits - 1)
      store_pending_text(__builtin_ctzll(bits));
    for (uint64_t bits = pending_high & touched_high; bits; bits &= bits - 1)
      store_pending_text(64 + __builtin_ctzll(bits));
  }
  const uint64_t low = pending_low, high = pending_high;
  if (!(low | high)) return;
  // The rest keep the rooms their stores would have filled, so that the
  // next record's split makes the same heap requests; their numbers are
  // read now, as a store would read them, and their bytes copied aside.
  for (uint64_t bits = low & observed_low; bits; bits &= bits - 1)
    scan_pending_number_now(__builtin_ctzll(bits));
  for (uint64_t bits = high & observed_high; bits; bits &= bits - 1)
    scan_pending_number_now(64 + __builtin_ctzll(bits));
  held_source = record_text();
  held_low = low;
  held_high = high;
  fields_held = true;
  pending_low = pending_high = 0;
  field_texts_pending = false;
}

namespace {
// Writes the kept texts of the held fields in low/high into the rooms they
// kept, as their stores would have written them.
[[gnu::noinline]] void write_held_texts(uint64_t low, uint64_t high) {
  for (int half = 0; half < 2; ++half) {
    for (uint64_t bits = half ? high : low; bits; bits &= bits - 1) {
      const int n = half * 64 + __builtin_ctzll(bits);
      Value* cell = field_cells[n];
      if (room_in_spare(n)) take_room_from_spare(n);
      touch(n);
      settle_due(n);
      const size_t length = pending[n].length;
      char* dest = text_at(cell->text);
      move_bytes(dest, held_source + pending[n].start, length);
      dest[length] = '\0';
      forget_text_kind(cell->text);
      if (observed(n)) scan_number(cell);
    }
  }
}

}  // namespace

void settle_held_fields(bool record_read) {
  if (!kFastPaths) return;  // nothing is held in the plain machine
  // A field the new record gave a text has it, or waits for it; the others
  // keep the text they had, written now into the room they kept.
  uint64_t given_low = 0, given_high = 0;
  if (record_read) positions_below(split_count + 1, &given_low, &given_high);
  const uint64_t low = held_low & ~given_low, high = held_high & ~given_high;
  if (low | high) write_held_texts(low, high);
  held_low = held_high = 0;
  fields_held = false;
}

Assoc* field_element_for(const Value* subscript) {
  // Every field's key is the six-decimal text of its number, so only that
  // element can match; comparing its key text keeps the lookup exact.
  const float x = subscript->number;
  if (!(x >= 0 && x < kFieldCount)) return nullptr;
  const int n = static_cast<int>(x);
  if (n != x || !field_elements[n]) return nullptr;
  Assoc* element = field_elements[n];
  // A due text is the "%f" text of the number, which is the key's text
  // (but for a negative zero, whose text has a minus sign).
  if (number_text_due(subscript) && !std::signbit(x)) return element;
  return std::strcmp(text_of(deref<Value>(element->key)), text_of(subscript)) == 0 ? element
                                                                                   : nullptr;
}

namespace {
// Bit i says whether byte base + i of the record separates fields; every
// position at or past the record's end counts as one, so a field ends there
// and no field starts there. A record holds no NUL and no character of RS
// (the reader ends it at those), so its length is where splitting stops.
uint64_t separator_window(const unsigned char* record, size_t length, size_t base,
                          const ByteSet& separates) {
  uint64_t m =
      length - base <= 32 ? separates.mask32(record + base) : separates.mask64(record + base);
  if (base + 64 > length) m |= ~uint64_t{0} << (length - base);
  return m;
}
// The same for a set whose compared_members() is `kMembers`, inline, for
// the loop over the windows of a long record.
template <int kMembers>
[[gnu::always_inline]] inline uint64_t separator_window_with(const unsigned char* record,
                                                             size_t length, size_t base,
                                                             const ByteSet& separates) {
  if (base + 64 <= length) return separates.mask_with<kMembers>(record + base, 64);
  uint64_t m = length - base <= 32 ? separates.mask_with<kMembers>(record + base, 32)
                                   : separates.mask_with<kMembers>(record + base, 64);
  return m | ~uint64_t{0} << (length - base);
}

}  // namespace

namespace {
// Any record: the window moves along 64 bytes at a time. Returns the count.
int split_long_record(const unsigned char* record, size_t length, const ByteSet& separates) {
  int counter = 1;
  size_t base = 0;  // the window of 64 bytes that `bits` describes
  uint64_t bits = separator_window(record, length, 0, separates);
  size_t pos = 0;
  for (;;) {
    // The field begins at the next byte that does not separate.
    for (;;) {
      if (uint64_t free = ~bits & (~uint64_t{0} << (pos - base))) {
        pos = base + static_cast<size_t>(__builtin_ctzll(free));
        break;
      }
      base += 64;
      if (base >= length) return counter - 1;
      bits = separator_window(record, length, base, separates);
      pos = base;
    }
    const size_t start = pos;
    // It ends at the next separator, or at the record's end.
    for (;;) {
      if (uint64_t stop = bits & (~uint64_t{0} << (pos - base))) {
        pos = base + static_cast<size_t>(__builtin_ctzll(stop));
        break;
      }
      base += 64;
      bits = separator_window(record, length, base, separates);
      pos = base;
    }
    if (counter == kFieldCount) fatal_error(kMsgTooManyFields);
    pending[counter] = {static_cast<uint16_t>(start), static_cast<uint16_t>(pos - start)};
    if (counter > keys_in_order) check_field_order(counter);
    // Each field takes its room as it is found, so a heap that runs out does
    // so before a 100th field is seen; the plain machine stores it then too.
    set_pending(counter);
    reserve_field_block(counter);
    if (!kFastPaths) store_pending_field(counter);
    ++counter;
    if (pos >= length) return counter - 1;
  }
}

// The fields a split has found so far, 1..count, are marked pending in
// registers and written back in one step: before any heap request (a heap
// running short keeps the rooms taken so far, and only those), before an
// error ends the run, and when the split is done.
struct FoundFields {
  uint64_t before_low, before_high;  // the pending sets before the split
  void mark_through(int count) const {
    uint64_t low, high;
    positions_below(count + 1, &low, &high);
    pending_low = before_low | (low & ~uint64_t{1});
    pending_high = before_high | high;
  }
};

// The 100th field ends the run; a field past keys_in_order has its key
// checked first. `watch` is the last field that needs neither, so one
// compare per field settles both.
[[gnu::noinline]] int watch_field(const FoundFields& found, int counter) {
  if (counter == kFieldCount) {
    found.mark_through(counter - 1);
    fatal_error(kMsgTooManyFields);
  }
  check_field_order(counter);
  return keys_in_order < kFieldCount - 1 ? keys_in_order : kFieldCount - 1;
}
int first_watch() { return keys_in_order < kFieldCount - 1 ? keys_in_order : kFieldCount - 1; }

// Field `counter` needs more than its spare block: the fields found so far
// are marked pending first, so that a heap running short keeps their rooms.
[[gnu::noinline]] void take_room_elsewhere(const FoundFields& found, int counter) {
  found.mark_through(counter);
  reserve_field_block_elsewhere(counter);
}

// Field `counter` (1..) lies at start..end of the record: it is checked
// and given its room, as split_long_record does. `kCellsBare`: no cell of
// fields 1..99 holds a text (see split_record).
template <bool kCellsBare>
[[gnu::always_inline]] inline void take_field(const FoundFields& found, int& watch, int counter,
                                              uint32_t start, uint32_t end) {
  const uint32_t length = end - start;
  const uint32_t place = start | length << 16;  // both halves in one store
  if (counter > watch) [[unlikely]] {
    // The place is written first: a key out of order is reported with
    // the field's text.
    if (counter < kFieldCount) std::memcpy(&pending[counter], &place, sizeof place);
    watch = watch_field(found, counter);
  }
  std::memcpy(&pending[counter], &place, sizeof place);
  const bool fits = spare_top[counter] - length < 64 && (kCellsBare || !field_cells[counter]->text);
  if (!fits) [[unlikely]]
    take_room_elsewhere(found, counter);
}

// The same split, fields in the same order, each window of 64 bytes giving
// the starts and ends of its fields at once as for a short record. A field
// may run on past its window: it stays open until an end is seen, or the
// record ends. Returns the count.
template <bool kCellsBare, int kMembers>
int split_by_windows(const unsigned char* record, size_t length, const ByteSet& separates) {
  const FoundFields found{pending_low, pending_high};
  int watch = first_watch();
  int count = 0;
  uint64_t follows_separator = 1;  // the record's first byte follows none
  uint32_t open_start = 0;
  bool open = false;
  for (size_t base = 0; base < length; base += 64) {
    const uint64_t bits = separator_window_with<kMembers>(record, length, base, separates);
    const uint64_t after_separator = bits << 1 | follows_separator;
    follows_separator = bits >> 63;
    uint64_t starts = ~bits & after_separator;
    uint64_t ends = bits & ~after_separator;
    const auto at = static_cast<uint32_t>(base);
    if (open) {
      // A window within the field has no end, and no start either.
      if (!ends) continue;
      take_field<kCellsBare>(found, watch, ++count, open_start,
                             at + static_cast<uint32_t>(__builtin_ctzll(ends)));
      ends &= ends - 1;
      open = false;
    }
    // Starts and ends alternate, so every start has its end in the window
    // but the last one, when it lies past the last end (of two disjoint
    // masks, the one with the higher top bit is the greater): that field
    // stays open, and the others are taken without a look at the ends.
    if (starts > ends) {
      const int last = 63 - __builtin_clzll(starts);
      open_start = at + static_cast<uint32_t>(last);
      open = true;
      starts ^= uint64_t{1} << last;
    }
    for (; starts; starts &= starts - 1, ends &= ends - 1) {
      take_field<kCellsBare>(found, watch, ++count,
                             at + static_cast<uint32_t>(__builtin_ctzll(starts)),
                             at + static_cast<uint32_t>(__builtin_ctzll(ends)));
    }
  }
  // Only a record whose length is a multiple of 64 can end inside a field
  // here; in any other, the bytes past its end counted as separators.
  if (open)
    take_field<kCellsBare>(found, watch, ++count, open_start, static_cast<uint32_t>(length));
  found.mark_through(count);
  return count;
}

// split_by_windows with the windows' masks compared inline against the
// set's members, their number settled once per record.
template <bool kCellsBare>
[[gnu::noinline]] int split_by_windows(const unsigned char* record, size_t length,
                                       const ByteSet& separates) {
  switch (separates.compared_members()) {
    case 1:
      return split_by_windows<kCellsBare, 1>(record, length, separates);
    case 2:
      return split_by_windows<kCellsBare, 2>(record, length, separates);
    case 3:
      return split_by_windows<kCellsBare, 3>(record, length, separates);
    case 4:
      return split_by_windows<kCellsBare, 4>(record, length, separates);
    default:
      return split_by_windows<kCellsBare, 0>(record, length, separates);
  }
}

// The fields of a record shorter than 64 bytes, from the bits of their
// starts and ends. `kCellsBare`: no cell of fields 1..63 holds a text.
// Returns the count.
template <bool kCellsBare>
int split_short_record(uint64_t starts, uint64_t ends) {
  const int checked = keys_in_order;
  // Fields 1..count are the ones found so far: they are marked pending in
  // a register, written back before any heap request, so that a heap
  // running short meanwhile keeps the rooms taken so far, and only those.
  const uint64_t before = pending_low;
  int count = 0;
  for (; starts; starts &= starts - 1, ends &= ends - 1) {
    const int start = __builtin_ctzll(starts);
    const auto length = static_cast<uint16_t>(__builtin_ctzll(ends) - start);
    pending[++count] = {static_cast<uint16_t>(start), length};
    if (count > checked) check_field_order(count);
    const bool fits = spare_top[count] - length < 64 && (kCellsBare || !field_cells[count]->text);
    if (!fits) [[unlikely]] {
      split_took_room = true;
      pending_low = before | ((uint64_t{2} << count) - 2);
      reserve_field_block_elsewhere(count);
    }
  }
  pending_low = before | ((uint64_t{2} << count) - 2);
  return count;
}

// A field the program reached before this record was read (a getline in
// the middle of an expression) may be held by reference, on the stack or in
// a binding slot, and is read or assigned there without being reached
// again: it takes its new text as soon as the record is split. The same
// holds for $0, whose text next_record has just made pending.
[[gnu::noinline]] void store_reached_fields() {
  if (fields_unreferenced) return;
  for (uint64_t bits = pending_low & touched_low; bits; bits &= bits - 1)
    store_pending_text(__builtin_ctzll(bits));
  for (uint64_t bits = pending_high & touched_high; bits; bits &= bits - 1)
    store_pending_text(64 + __builtin_ctzll(bits));
}
}  // namespace

void split_record() {
  const ByteSet& separates = current_separators().separates;
  const unsigned char* record = reinterpret_cast<const unsigned char*>(record_text());
  const size_t length = record_length();
  int count = 0;
  // The plain machine splits every record by the one loop that stores
  // each field as it is found.
  if (kFastPaths && length > 0 && length < 64) {
    // Such a record has at most 32 fields, never too many. A field starts at
    // each byte that does not separate but follows a separator (or the
    // record's start), and ends at each separator that follows a field byte.
    const uint64_t bits = separator_window(record, length, 0, separates);
    const uint64_t after_separator = bits << 1 | 1;
    uint64_t starts = ~bits & after_separator;
    uint64_t ends = bits & ~after_separator;
    // A cell holds a text only once its element was reached (touched);
    // mostly none of fields 1..32 is, and their cells need no look.
    if ((touched_low & ~uint64_t{1}) != 0) {
      count = split_short_record<false>(starts, ends);
    } else if (const KnownLayout* known = known_layout(bits)) {
      count = take_known_layout(*known);
    } else {
      split_took_room = false;
      count = split_short_record<true>(starts, ends);
      if (!split_took_room && count <= kLayoutFields) remember_layout(bits, count);
    }
  } else if (length > 0) {
    if (!kFastPaths) {
      count = split_long_record(record, length, separates);
    } else if ((touched_low & ~uint64_t{1}) == 0 && touched_high == 0) {
      count = split_by_windows<true>(record, length, separates);
    } else {
      count = split_by_windows<false>(record, length, separates);
    }
  }
  split_count = count;
  // (record_text_pending, before the split, has set field_texts_pending.)
  if ((pending_low & touched_low) | (pending_high & touched_high)) [[unlikely]]
    store_reached_fields();
  nf_text.count(nf(), count);
}

namespace {
// The quick split of a record whose layout is not known: as split_record
// splits it when no cell of fields 1..63 holds a text, and its end.
[[gnu::noinline]] void split_unknown_layout(uint64_t bits) {
  if (first_rooms() != layout_rooms) forget_layouts();
  const uint64_t after_separator = bits << 1 | 1;
  split_took_room = false;
  const int count = split_short_record<true>(~bits & after_separator, bits & ~after_separator);
  if (!split_took_room && count <= kLayoutFields) remember_layout(bits, count);
  split_count = count;
  nf_text.count(nf(), count);
}

// Whether FS still has the text the separator set was built from.
[[gnu::noinline]] bool field_separators_kept() {
  return separators.fs.same_as(symbol_value(fs_symbol));
}

[[gnu::noinline]] uint64_t separator_window_of_record() {
  return separator_window(reinterpret_cast<const unsigned char*>(record_text()), record_length(), 0,
                          separators.separates);
}
}  // namespace

namespace {
// split_quickly; `kInFirstGroup`: the record is no longer than 16 bytes,
// whose separators are found by one compare. `kHeld`: the record follows
// one whose fields a getline holds (split_quickly_holding).
template <bool kInFirstGroup, bool kHeld = false>
[[gnu::always_inline]] inline bool split_quickly_of() {
  // Mostly the record follows a cleared one: no field waits or is held, and
  // no cell of fields 0..63 holds a text (none is touched), so $0's room is
  // its spare block when that fits. Anything else takes the general way.
  // What the calls here may change is read again after them, so that the
  // way keeps no register across them.
  if constexpr (kHeld) {
    // $0 alone may be touched, without a text of its own: the split's way
    // is then the same, as nothing holds it by reference.
    if ((touched_low & ~uint64_t{1}) != 0 || !nf_symbol) return false;
    if (touched_low != 0 && (!fields_unreferenced || field_cells[0]->text)) return false;
  } else if (touched_low != 0 || !nf_symbol) {
    return false;
  }
  if (!separators.fixed && !field_separators_kept()) return false;
  if (spare_top[0] - static_cast<uint32_t>(record_length()) >= 64) return false;
  // The usual FS, a blank and a tab, is compared inline.
  uint64_t bits;
  if (separators.separates.compared_members() == 2) [[likely]] {
    const auto* record = reinterpret_cast<const unsigned char*>(record_text());
    if constexpr (kInFirstGroup) {
      bits = separators.separates.mask_with<2>(record, 16);
    } else {
      bits = record_length() <= 32 ? separators.separates.mask_with<2>(record, 32)
                                   : separators.separates.mask_with<2>(record, 64);
    }
    bits |= ~uint64_t{0} << record_length();
  } else {
    bits = separator_window_of_record();
  }
  const size_t length = record_length();
  pending[0] = {0, static_cast<uint16_t>(length)};
  field_texts_pending = true;
  int count;
  if (bits == ~uint64_t{0} << length && keys_in_order >= 1 &&
      spare_top[1] - static_cast<uint32_t>(length) < 64) {
    // No separator: the record is its one field, and it fits its spare.
    pending[1] = {0, static_cast<uint16_t>(length)};
    pending_low |= 3;
    count = 1;
  } else if (const KnownLayout& slot = layout_slot(bits); first_rooms() == layout_rooms &&
                                                          slot.separators == bits &&
                                                          slot.generation == layout_generation) {
    pending_low |= 1;
    count = take_known_layout<kHeld>(slot);
  } else {
    // $0 waits before any field takes a room: a heap running short keeps
    // its room.
    pending_low |= 1;
    split_unknown_layout(bits);
    return true;
  }
  split_count = count;
  nf_text.count(nf_symbol, count);
  return true;
}
}  // namespace

bool split_quickly() { return split_quickly_of<false>(); }
bool split_quickly_in_first_group() { return split_quickly_of<true>(); }
bool split_quickly_holding() {
  if (!split_quickly_of<false, true>()) return false;
  // As settle_held_fields(true) after it: such a record has at most 32
  // fields, so the fields it gave a text are the low bits 0..split_count.
  const uint64_t given = (uint64_t{2} << split_count) - 1;
  if (const uint64_t left = held_low & ~given; left | held_high) [[unlikely]]
    write_held_texts(left, held_high);
  held_low = held_high = 0;
  fields_held = false;
  return true;
}

namespace {
// Gives field n's text block (it has one) back: kept as the field's spare
// when it has none, else released.
inline void release_field_text(int n) {
  Value* cell = field_cells[n];
  if (!spare_blocks[n]) {
    set_spare(n, cell->text);
    cell->text = 0;
  } else {
    release_text(cell);
  }
}
}  // namespace

namespace {
// clear_fields where NF (released_to) is below 63 and no field past 63 was
// found or reached: the same steps on the low word of each set alone.
[[gnu::always_inline]] inline void clear_low_fields(int released_to) {
  const uint64_t below = (uint64_t{2} << released_to) - 1;  // positions 0..released_to
  for (uint64_t kept = pending_low & ~below; kept; kept &= kept - 1)
    store_pending_field(__builtin_ctzll(kept));
  for (uint64_t scanned = pending_low & below & observed_low; scanned; scanned &= scanned - 1)
    scan_pending_number(__builtin_ctzll(scanned));
  pending_low = 0;
  field_texts_pending = false;
  const uint64_t released = below & touched_low;
  touched_low &= ~released;
  // Mostly the record alone was reached, and only lent: its cell holds no
  // text of its own, and no field's needs a look.
  if (released <= 1) [[likely]] {
    if (released && record_cell->text) release_field_text(0);
    return;
  }
  for (uint64_t bits = released; bits; bits &= bits - 1) {
    const int position = __builtin_ctzll(bits);
    if (field_cells[position]->text) release_field_text(position);
  }
}

// clear_fields for any NF.
[[gnu::noinline]] void clear_fields_generally(float last_position) {
  // The texts of positions 0..released_to go; fields from kept_from up keep
  // theirs for the next record. Only a NaN leaves a field in neither group.
  int released_to = -1;
  if (last_position >= kFieldCount - 1) {
    released_to = kFieldCount - 1;
  } else if (last_position > -1.0f) {
    released_to = static_cast<int>(last_position);  // -0.5 counts as 0
  }
  const int kept_from = std::isnan(last_position) ? kFieldCount : released_to + 1;
  // Fields above NF keep their texts: store them before the record buffer
  // is reused. A field the program never reached still leaves its number in
  // its element, as a stored text would have.
  uint64_t below_low, below_high;
  positions_below(kept_from, &below_low, &below_high);
  uint64_t kept_low = pending_low & ~below_low, kept_high = pending_high & ~below_high;
  uint64_t scanned_low = pending_low & below_low & observed_low;
  uint64_t scanned_high = pending_high & below_high & observed_high;
  for (; kept_low; kept_low &= kept_low - 1) store_pending_field(__builtin_ctzll(kept_low));
  for (; kept_high; kept_high &= kept_high - 1)
    store_pending_field(64 + __builtin_ctzll(kept_high));
  for (; scanned_low; scanned_low &= scanned_low - 1)
    scan_pending_number_now(__builtin_ctzll(scanned_low));
  for (; scanned_high; scanned_high &= scanned_high - 1) {
    scan_pending_number_now(64 + __builtin_ctzll(scanned_high));
  }
  pending_low = pending_high = 0;
  field_texts_pending = false;
  uint64_t released_low, released_high;
  positions_below(released_to + 1, &released_low, &released_high);
  released_low &= touched_low;
  released_high &= touched_high;
  touched_low &= ~released_low;
  touched_high &= ~released_high;
  for (int half = 0; half < 2; ++half) {
    for (uint64_t bits = half ? released_high : released_low; bits; bits &= bits - 1) {
      const int position = half * 64 + __builtin_ctzll(bits);
      if (field_cells[position]->text) release_field_text(position);
    }
  }
}
}  // namespace

void clear_fields() {
  // NF is the program's to change: truncated toward zero, and compared
  // before it is converted, so that any number (negative, huge, not a
  // number) is safe. Elements a program appended after the 100 fields are
  // ordinary array elements and stay. An unnamed NF holds the count of the
  // last split.
  if (kFastPaths && nf_unnamed) {
    if (split_count < 63 && !(pending_high | touched_high)) {
      clear_low_fields(split_count);
      return;
    }
    clear_fields_generally(static_cast<float>(split_count));
    return;
  }
  const float last_position = symbol_value(nf())->number;
  if (kFastPaths && last_position >= 0.0f && last_position < 63.0f && !pending_high &&
      !touched_high) {
    clear_low_fields(static_cast<int>(last_position));
    return;
  }
  clear_fields_generally(last_position);
}

namespace {
// The entries set in constant_fields (plan/tables.h), so that forgetting
// touches no more of the table than naming did.
std::vector<Ref> named_elements;
}  // namespace

constexpr uint8_t kReadInPlace = 0x80;

void name_constant_field(Ref element_instruction, int n, bool read_in_place) {
  constant_fields[element_instruction] =
      static_cast<uint8_t>((n + 1) | (read_in_place ? kReadInPlace : 0));
  named_elements.push_back(element_instruction);
}

void forget_constant_fields() {
  for (Ref element : named_elements) constant_fields[element] = 0;
  named_elements.clear();
}

Value* counted_field_cell(const Value* subscript) {
  if (!kFastPaths || !number_text_due(subscript)) return nullptr;  // plain: by key
  // A due text is the "%f" text of the number, so it is field n's key
  // exactly when the number is n, a whole number from 0 to 99 without a
  // minus sign. The bits of a float with no sign order as its value does;
  // a negative number, -0 and NaN all have bits above those of 100.
  const float x = subscript->number;
  if (std::bit_cast<uint32_t>(x) >= std::bit_cast<uint32_t>(float{kFieldCount})) return nullptr;
  const int n = static_cast<int>(x);
  if (n != x || !field_cells[n]) return nullptr;
  reach_field_in_range(n);
  return field_cells[n];
}

Value* constant_field_cell(const Instruction* in) {
  if (!kFastPaths) return nullptr;  // every field is found by its key
  const int n = (constant_fields[ref_of(in)] & ~kReadInPlace) - 1;
  if (n < 0) return nullptr;
  reach_field_in_range(n);
  return field_cells[n];
}

FieldNotes field_notes_of(const Instruction* in) {
  const uint8_t entry = constant_fields[ref_of(in)];
  FieldNotes notes;
  if (!entry) return notes;
  const int n = (entry & ~kReadInPlace) - 1;
  notes.field = n;
  notes.read_in_place = (entry & kReadInPlace) != 0;
  notes.number_read = observed(n);
  return notes;
}

namespace {
char* lent_end = nullptr;  // the byte after the lent text, and what it held
char lent_end_byte = 0;
int lent_field = 0;  // the field whose text is lent
}  // namespace

namespace {
// Each reader has an entry of its own, so that the match, the hot one,
// keeps the loan inlined.
[[gnu::always_inline]] inline const char* lend(const Instruction* element, Value** cell,
                                               size_t* length) {
  if (!kFastPaths) return nullptr;  // every field text is stored on split
  const uint8_t entry = constant_fields[ref_of(element)];
  if (!(entry & kReadInPlace) || !field_texts_pending) return nullptr;
  const int n = (entry & ~kReadInPlace) - 1;
  if (!is_pending(n)) return nullptr;
  touch(n);
  lent_field = n;
  *cell = field_cells[n];
  char* text = const_cast<char*>(record_text()) + pending[n].start;
  *length = pending[n].length;
  lent_end = text + pending[n].length;
  lent_end_byte = *lent_end;
  *lent_end = '\0';
  return text;
}
}  // namespace

const char* lend_field_text(const Instruction* element, Value** cell, size_t* length) {
  return lend(element, cell, length);
}

const char* lend_field_text_to_call(const Instruction* element, Value** cell, size_t* length) {
  const char* text = lend(element, cell, length);
  // The built-in finds the text through its argument's cell.
  if (text) {
    lent_cell = *cell;
    lent_text = text;
    lent_length = *length;
  }
  return text;
}

// Kept apart from lend_field_text, the same code, so that the two are not
// folded into one and the match keeps its loan inlined.
[[gnu::noipa]] const char* lend_first_argument_text(const Instruction* element, Value** cell,
                                                    size_t* length) {
  return lend(element, cell, length);
}

// Length reads neither the text nor the byte after it: nothing is
// terminated, and nothing needs to be put back. The field is reached as the
// other loans reach it, so that it is stored when something else reaches it.
LentLength lend_field_length(const Instruction* element) {
  if (!kFastPaths) return {nullptr, 0};  // every field text is stored on split
  // An instruction is never null: its Ref with no test of that.
  const auto at = static_cast<Ref>(reinterpret_cast<const uint8_t*>(element) - heap_base);
  const uint8_t entry = constant_fields[at];
  if (!(entry & kReadInPlace) || !field_texts_pending) return {nullptr, 0};
  const int n = (entry & ~kReadInPlace) - 1;
  // is_pending and touch on the one word of n's half.
  const uint64_t bit = uint64_t{1} << (n & 63);
  if (n < 64) [[likely]] {
    if (!(pending_low & bit)) return {nullptr, 0};
    touched_low |= bit;
  } else {
    if (!(pending_high & bit)) return {nullptr, 0};
    touched_high |= bit;
  }
  return {field_cells[n], pending[n].length};
}

WaitingField reach_waiting_field(const Instruction* element) {
  if (!kFastPaths) return {nullptr, 0, 0};  // every field text is stored on split
  const auto at = static_cast<Ref>(reinterpret_cast<const uint8_t*>(element) - heap_base);
  const uint8_t entry = constant_fields[at];
  if (!(entry & kReadInPlace) || !field_texts_pending) return {nullptr, 0, 0};
  const int n = (entry & ~kReadInPlace) - 1;
  const uint64_t bit = uint64_t{1} << (n & 63);
  if (n < 64) [[likely]] {
    if (!(pending_low & bit)) return {nullptr, 0, 0};
    touched_low |= bit;
  } else {
    if (!(pending_high & bit)) return {nullptr, 0, 0};
    touched_high |= bit;
  }
  return {field_cells[n], pending[n].start, pending[n].length};
}

void return_field_text() {
  *lent_end = lent_end_byte;
  lent_cell = nullptr;
}

void store_lent_field() {
  lent_cell = nullptr;
  if (is_pending(lent_field)) store_pending_text(lent_field);
}

Value* whole_record_value() {
  reach_field(0);
  return record_cell;
}

}  // namespace quib
