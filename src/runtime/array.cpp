#include "runtime/array.h"

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "driver/exit.h"
#include "runtime/fast_paths.h"
#include "runtime/field_elements.h"
#include "runtime/key_index.h"
#include "runtime/limits.h"
#include "runtime/number_text.h"
#include "runtime/runtime.h"
#include "runtime/split_cut.h"
#include "runtime/text_bytes.h"
#include "runtime/value.h"

namespace quib {

namespace {
// An element list and the array SYMBOL it belongs or belonged to.
struct ElementList {
  Ref array;
  Ref head;
};
std::vector<ElementList> retired_lists;
// One entry for each array that has parked a list, its head 0 while none
// waits; in the order the arrays first parked, which is the order the heap
// gets them back when it runs short.
struct ParkedList {
  Ref array;
  Ref head;
  uint32_t reclaim;  // the reclaim_retired_lists that parked it
};
std::vector<ParkedList> parked_lists;
uint32_t reclaims = 0;

// Large arrays get an index from key text to element beside the list, so a
// lookup need not compare every key. The list itself, and its order, stay
// as they are.
constexpr int kIndexedFrom = 16;
struct ArrayIndex {
  KeyIndex by_key;
  Ref final_element = 0;
  bool active = false;  // false once the array's list was retired
};
// The indexes, at addresses that stay, and for each array SYMBOL (by its
// Ref) its index or null; the table is made with the first index.
std::deque<ArrayIndex> indexes;
std::unique_ptr<ArrayIndex*[]> index_table;

ArrayIndex* index_of(const Symbol* array) {
  if (!index_table) return nullptr;
  ArrayIndex* index = index_table[ref_of(array)];
  return index && index->active ? index : nullptr;
}

const char* key_text(const Assoc* a) { return text_of(deref<Value>(a->key)); }

// The cell of a found element. A field's text may still wait in the record
// buffer: it is stored the moment the program reaches the field.
[[gnu::always_inline]] inline Value* cell_of(const Symbol* array, const Assoc* a) {
  if (array == field_array) reach_field(a->field_number);
  return deref<Value>(a->value);
}

ArrayIndex* build_index(Symbol* array) {
  const Ref r = ref_of(array);
  if (!index_table) index_table = std::make_unique<ArrayIndex*[]>(size_t{1} << 16);
  if (!index_table[r]) index_table[r] = &indexes.emplace_back();
  ArrayIndex& index = *index_table[r];
  index.active = true;
  index.by_key.clear();
  for (Assoc* a = first_element(array); a; a = next_element(a)) {
    index.by_key.add(ref_of(a), KeyIndex::measure(deref<Value>(a->key)));
    index.final_element = ref_of(a);
  }
  return &index;
}

// Gives back a VALUE's text and then the VALUE.
[[gnu::always_inline]] inline void release_value(Ref v) {
  if (!v) return;
  heap_free_block(deref<Value>(v)->text);
  heap_free_block(v);
}

// Each element from `a` on gives back its key's text, the key, its value's
// text, the value and itself, in that order; the element's fields are read
// before the element itself is freed.
void release_list(Ref a) {
  while (a) {
    const Assoc element = *deref<Assoc>(a);
    release_value(element.key);
    release_value(element.value);
    heap_free_block(a);
    a = element.last ? 0 : element.next;
  }
}

// A parked element gives its blocks back in the reverse of the order in
// which SplitList's requests take them: itself, its key's text, the key,
// its value's text, the value. The free lists are last in, first out, so
// the requests of the element that takes its place then get its blocks
// again, one for one, while their sizes agree. Returns the next element.
Ref release_element_backwards(Ref a) {
  const Assoc element = *deref<Assoc>(a);
  heap_free_block(a);
  heap_free_block(deref<Value>(element.key)->text);
  heap_free_block(element.key);
  heap_free_block(deref<Value>(element.value)->text);
  heap_free_block(element.value);
  return element.last ? 0 : element.next;
}

// The parked elements a running split has not reached yet: they are given
// back when the heap runs short like any parked list.
Ref split_parked_rest = 0;

ParkedList* parked_entry(Ref array) {
  for (ParkedList& p : parked_lists) {
    if (p.array == array) return &p;
  }
  return nullptr;
}

// The heap runs short: every parked list gives its space back.
void release_parked_lists() {
  release_list(split_parked_rest);
  split_parked_rest = 0;
  for (ParkedList& p : parked_lists) {
    release_list(p.head);
    p.head = 0;
  }
}

// The parked list of `array`, which no longer waits; 0 when it has none.
Ref take_parked_list(const Symbol* array) {
  ParkedList* entry = parked_lists.empty() ? nullptr : parked_entry(ref_of(array));
  if (!entry) return 0;
  const Ref head = entry->head;
  entry->head = 0;
  return head;
}
}  // namespace

void forget_array_indexes() {
  index_table.reset();
  indexes.clear();
  retired_lists.clear();
  retired_lists_waiting = false;
  parked_lists.clear();
  split_parked_rest = 0;
}

void retire_elements(Symbol* array) {
  // The index's place is kept for the array's next list.
  if (ArrayIndex* index = index_of(array)) {
    index->by_key.clear();
    index->final_element = 0;
    index->active = false;
  }
  if (array->kind == kKindArray && array->target) {
    retired_lists.push_back({ref_of(array), array->target});
    retired_lists_waiting = true;
  }
  array->target = 0;
}

namespace {
[[gnu::noinline]] void reclaim_every_retired_list() {
  // The last list each array retired is parked; any list it parked before
  // and did not take back, and the lists it retired before the last, are
  // given back.
  ++reclaims;
  for (size_t i = retired_lists.size(); i-- > 0;) {
    const ElementList list = retired_lists[i];
    ParkedList* entry = parked_entry(list.array);
    if (!entry) {
      add_heap_short_hook(release_parked_lists);
      entry = &parked_lists.emplace_back(ParkedList{list.array, 0, 0});
    }
    if (entry->reclaim == reclaims) {
      release_list(list.head);
      continue;
    }
    release_list(entry->head);
    entry->head = list.head;
    entry->reclaim = reclaims;
  }
  retired_lists.clear();
  retired_lists_waiting = false;
}
}  // namespace

void reclaim_retired_lists() {
  // Most often one array's list waits, and that array's parked list was
  // taken back by the split that retired it: the list is parked, and
  // nothing is given back (as the loop below does then).
  if (kFastPaths && retired_lists.size() == 1) {
    const ElementList list = retired_lists.front();
    ParkedList* entry = parked_entry(list.array);
    if (entry && !entry->head && entry->reclaim != reclaims + 1) {
      entry->head = list.head;
      entry->reclaim = ++reclaims;
      retired_lists.clear();
      retired_lists_waiting = false;
      return;
    }
  }
  reclaim_every_retired_list();
}

Assoc* new_assoc() {
  Ref r = heap_alloc_record(sizeof(Assoc));
  if (!r) fatal_error(kMsgOutOfMemoryAssoc);
  return deref<Assoc>(r);
}

namespace {
// A new element at the end of the list after `final_element` (null: the
// list is empty), its key a copy of the subscript; an index learns it.
Value* append_element(Symbol* array, const Value* subscript, Assoc* final_element,
                      ArrayIndex* index, const KeyIndex::Key& wanted) {
  Assoc* element = new_assoc();
  Value* key = copy_value(subscript);
  Value* cell = new_value();
  element->key = ref_of(key);
  element->value = ref_of(cell);
  element->last = 1;
  if (final_element) {
    final_element->next = ref_of(element);
    final_element->last = 0;
  } else {
    array->target = ref_of(element);
  }
  if (index) {
    index->by_key.add(ref_of(element), wanted);
    index->final_element = ref_of(element);
  }
  return cell;
}

// An element of an array without an index: found by a walk of its list,
// or appended, the array indexed once the walk grows long.
[[gnu::noinline]] Value* walked_element(Symbol* array, const Value* subscript) {
  Assoc* final_element = nullptr;
  const char* text = text_of(subscript);
  int walked = 0;
  for (Assoc* a = first_element(array); a; a = next_element(a), ++walked) {
    if (std::strcmp(key_text(a), text) == 0) return cell_of(array, a);
    final_element = a;
  }
  ArrayIndex* index = nullptr;
  KeyIndex::Key wanted{};
  if (kFastPaths && walked >= kIndexedFrom) {
    index = build_index(array);
    wanted = KeyIndex::measure(subscript);
  }
  return append_element(array, subscript, final_element, index, wanted);
}

[[gnu::noinline]] Value* appended_element(Symbol* array, const Value* subscript, ArrayIndex* index,
                                          const KeyIndex::Key& wanted) {
  return append_element(array, subscript, deref<Assoc>(index->final_element), index, wanted);
}
}  // namespace

namespace {
// The lookups array_element leaves to the long way, out of line so that
// the short ways need no frame: an indexed array's whose subscript
// find_short does not settle, and the field array's beyond its 100 fields.
[[gnu::noinline]] Value* indexed_element(Symbol* array, const Value* subscript, ArrayIndex* index) {
  const KeyIndex::Key wanted = KeyIndex::measure(subscript);
  if (Ref found = index->by_key.find(wanted)) return cell_of(array, deref<Assoc>(found));
  return appended_element(array, subscript, index, wanted);
}
[[gnu::noinline]] Value* other_field_array_element(Symbol* array, const Value* subscript) {
  ArrayIndex* index = index_of(array);
  if (!index) return walked_element(array, subscript);
  return indexed_element(array, subscript, index);
}
// A field named by a computed number is reached by that number, one named
// by another subscript by its key.
[[gnu::noinline]] Value* field_array_element(Symbol* array, const Value* subscript) {
  if (Value* cell = counted_field_cell(subscript)) return cell;
  if (Assoc* field = field_element_for(subscript)) return cell_of(array, field);
  return other_field_array_element(array, subscript);
}
}  // namespace

// A field, and a lookup an index settles with a short subscript, take the
// short way; everything else is out of line.
Value* array_element(Symbol* array, const Value* subscript) {
  if (array->kind != kKindArray) fatal_error(kMsgArrayTypeMismatch);
  if (kFastPaths && array == field_array) return field_array_element(array, subscript);
  ArrayIndex* index = index_of(array);
  if (!index) return walked_element(array, subscript);
  if (kFastPaths) {
    if (const Ref found = index->by_key.find_short(subscript)) {
      // Not the field array: no field to reach.
      return deref<Value>(deref<Assoc>(found)->value);
    }
  }
  return indexed_element(array, subscript, index);
}

SplitList::SplitList(Symbol* array) : array_(array) {
  // The old elements go back to the heap only after the running list has
  // ended: a binding slot or the for-in iterator may still name them, and
  // the text being split may be one of them. The parked list is of an
  // earlier run, which nothing holds.
  retire_elements(array);
  array->kind = kKindArray;
  split_parked_rest = take_parked_list(array);
}

void SplitList::link(Assoc* element) {
  if (tail_) {
    tail_->next = ref_of(element);
    tail_->last = 0;
  } else {
    array_->target = ref_of(element);
  }
  tail_ = element;
}

namespace {
constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

// What scan_number finds in a split element's text, the `length` bytes at
// `text` with a terminator after them, for the texts it can tell in one
// pass: most elements show at their first byte that they are not numbers,
// and most numeric ones are an optional sign and at most 7 digits with at
// most one period among them, read as the digits over the power of ten of
// the decimals, the quotient the value layer's scan gives such a text. The
// digits are read up to the first byte that is not one, which the
// terminator at the latest is.
enum class ElementKind { kWord, kNumber, kOther };
[[gnu::always_inline]] inline ElementKind element_kind(const char* text, size_t length, float* x) {
  const unsigned char first = length ? static_cast<unsigned char>(text[0]) : 0;
  if (first - unsigned{'0'} >= 10 && first != '.' && first != '+' && first != '-') {
    return ElementKind::kWord;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* const end = p + length;
  const bool negative = first == '-';
  if (first == '-' || first == '+') ++p;
  const auto size = static_cast<size_t>(end - p);
  if (size > 8) return ElementKind::kOther;
  uint32_t digits = 0;
  size_t decimals = 0;
  bool period = false;
  const auto* q = p;
  for (unsigned d; (d = *q - unsigned{'0'}) < 10; ++q) digits = digits * 10 + d;
  if (*q == '.') {
    period = true;
    const auto* const after = q + 1;
    for (unsigned d; (d = *++q - unsigned{'0'}) < 10;) digits = digits * 10 + d;
    decimals = static_cast<size_t>(q - after);
  }
  if (q != end) return ElementKind::kOther;
  const size_t count = size - period;
  if (count < 1 || count > 7) return ElementKind::kOther;
  const float quotient = static_cast<float>(digits) / kPowersOfTen[decimals];
  *x = negative ? -quotient : quotient;
  return ElementKind::kNumber;
}

// scan_number of a cell whose text, the `length` bytes at `text`, was just
// stored there.
inline void scan_element_number(Value* cell, const char* text, size_t length) {
  float x;
  switch (kFastPaths ? element_kind(text, length, &x) : ElementKind::kOther) {
    case ElementKind::kWord:
      mark_text_numeric(cell->text, false);
      return;
    case ElementKind::kNumber:
      cell->number = x;
      mark_text_numeric(cell->text, true);
      return;
    case ElementKind::kOther:
      scan_number(cell);
      return;
  }
}
}  // namespace

void SplitList::append_new(const char* text, size_t length) {
  Value* cell = new_text_value(text, length);
  scan_element_number(cell, text_of(cell), length);
  Value* key = new_count_value(static_cast<uint32_t>(count_));
  Assoc* element = new_assoc();
  element->key = ref_of(key);
  element->value = ref_of(cell);
  element->last = 1;
  link(element);
}

namespace {
// A rewritten element whose text element_kind cannot tell: its number
// scanned the long way, from 0 as a new VALUE's.
[[gnu::noinline]] void scan_other_element(Value* cell) {
  heap_detail::state_word(cell->text) = heap_detail::kText;
  cell->number = 0;
  scan_number(cell);
}

// Whether the records of the parked element at `element_ref` lie in blocks
// of their own sizes. A record's block may be larger than its record (see
// loose_records): given back, it would go to another size's list, and the
// new requests would take other blocks.
[[gnu::noinline]] bool records_fit(uint8_t* const base, const Ref element_ref) {
  using heap_detail::needed_size;
  const auto block_size = [base](Ref block) {
    return *reinterpret_cast<const uint16_t*>(base + block - heap_detail::kHeaderSize);
  };
  const auto* element = reinterpret_cast<const Assoc*>(base + element_ref);
  return block_size(element_ref) == needed_size(sizeof(Assoc)) &&
         block_size(element->value) == needed_size(sizeof(Value)) &&
         block_size(element->key) == needed_size(sizeof(Value));
}

// The parked element at `element_ref` takes the new element in place when
// its blocks have the sizes the new element's requests would take: given
// back by release_element_backwards, exactly those blocks would come back.
// It is then left as new_text_value, scan_number, new_count_value and
// new_assoc would leave it (its link to a successor aside), and the free
// lists as they are; false, with nothing changed, when the sizes differ.
// The key of `count` takes a block of `key_block_size` bytes and the state
// word `key_state`. The Refs are all of blocks in use: none is 0 but a
// text's. `next` gets the element that followed it in the parked list.
[[gnu::always_inline]] inline bool rewrite_parked(uint8_t* const base, const Ref element_ref,
                                                  const char* text, size_t length,
                                                  uint32_t key_block_size, uint16_t key_state,
                                                  int count, Ref* next) {
  using namespace heap_detail;
  using namespace value_marks;
  const auto block_size = [base](Ref block) {
    return *reinterpret_cast<const uint16_t*>(base + block - kHeaderSize);
  };
  const auto state = [base](Ref block) -> uint16_t& {
    return *reinterpret_cast<uint16_t*>(base + block - kHeaderSize + 2);
  };
  // The text's block, needed_size(length + 1), below kSmallLimit.
  if (length + 1 + kHeaderSize + 3 >= kSmallLimit) return false;
  const auto need = static_cast<uint32_t>((length + 1 + kHeaderSize + 3) & ~size_t{3});
  static_assert(1 + kHeaderSize + 3 >= kMinBlock);
  auto* element = reinterpret_cast<Assoc*>(base + element_ref);
  auto* key = reinterpret_cast<Value*>(base + element->key);
  auto* cell = reinterpret_cast<Value*>(base + element->value);
  const Ref key_block = key->text, text_block = cell->text;
  if (!key_block || block_size(key_block) != key_block_size || !text_block ||
      block_size(text_block) != need) {
    return false;
  }
  if (loose_records && !records_fit(base, element_ref)) return false;
  // The key and the element first, so that little is held across the
  // text's copy and scan.
  *next = element->last ? 0 : element->next;
  key->owner = 0;
  key->number = static_cast<float>(count);
  state(key_block) = key_state;
  base[key_block] = '\0';
  element->owner = 0;
  element->next = 0;
  element->last = 1;
  element->field_number = 0;
  char* dest = reinterpret_cast<char*>(base + text_block);
  // need < kSmallLimit: at most 251 bytes.
  if (length <= 16) {
    move_short_bytes(dest, text, length);
  } else {
    move_bytes(dest, text, length);
  }
  dest[length] = '\0';
  cell->owner = 0;
  float x = 0;
  switch (element_kind(dest, length, &x)) {
    case ElementKind::kWord:
      state(text_block) = kText | kNumericKnown;
      cell->number = 0;
      break;
    case ElementKind::kNumber:
      state(text_block) = kText | kNumericKnown | kNumeric;
      cell->number = x;
      break;
    case ElementKind::kOther:
      scan_other_element(cell);
      break;
  }
  return true;
}

// The state word of the key's block: a due number text of `key_length`
// bytes, known to be numeric.
constexpr uint16_t key_state_for(size_t key_length) {
  using namespace value_marks;
  return static_cast<uint16_t>(heap_detail::kText | kNumericKnown | kNumeric | kNumberTextDue |
                               (key_length - 8) << kDueLengthShift);
}
}  // namespace

bool SplitList::reuse_parked(const char* text, size_t length) {
  uint8_t* const base = heap_base;
  const Ref element_ref = split_parked_rest;
  auto* element = reinterpret_cast<Assoc*>(base + element_ref);
  Ref next;
  if (!rewrite_parked(base, element_ref, text, length, key_block_size_, key_state_for(key_length_),
                      count_, &next)) {
    return false;
  }
  split_parked_rest = next;
  link(element);
  return true;
}

int SplitList::fill(const char* text, const char* limit, char c) {
  if (!kFastPaths) {
    const int count =
        cut_split_text(text, limit, c, [this](const char* p, size_t n) { append(p, n); });
    finish();
    return count;
  }
  // append, with what it keeps between elements held here: the heap's
  // base (the arena never moves), the parked element next in line, the
  // list's tail and the key's shape. The members are brought up to date
  // around the calls that read them.
  uint8_t* const base = heap_base;
  Ref parked = split_parked_rest;
  Assoc* tail = tail_;
  int n = count_;
  size_t key_length = key_length_;
  uint32_t key_block_size = key_block_size_;
  uint16_t key_state = key_state_for(key_length);
  int wider_from = wider_from_;
  const int count = cut_split_text(text, limit, c, [&](const char* p, size_t length) {
    if (++n == wider_from) {
      wider_from *= 10;
      ++key_length;
      key_block_size = heap_detail::needed_size(key_length + 1);
      key_state = key_state_for(key_length);
    }
    if (parked) {
      Ref next;
      if (rewrite_parked(base, parked, p, length, key_block_size, key_state, n, &next)) {
        Assoc* element = reinterpret_cast<Assoc*>(base + parked);
        parked = next;
        if (tail) {
          tail->next = ref_of(element);
          tail->last = 0;
        } else {
          array_->target = ref_of(element);
        }
        tail = element;
        return;
      }
    }
    split_parked_rest = parked;
    tail_ = tail;
    count_ = n;
    append_unparked(p, length);
    // The heap may give back parked lists when it runs short.
    parked = split_parked_rest;
    tail = tail_;
  });
  split_parked_rest = parked;
  tail_ = tail;
  count_ = n;
  key_length_ = key_length;
  key_block_size_ = key_block_size;
  wider_from_ = wider_from;
  finish();
  return count;
}

void SplitList::append_unparked(const char* text, size_t length) {
  if (split_parked_rest) split_parked_rest = release_element_backwards(split_parked_rest);
  append_new(text, length);
}

void SplitList::append(const char* text, size_t length) {
  if (++count_ == wider_from_) {
    // The key's text has one digit more from here on.
    wider_from_ *= 10;
    ++key_length_;
    key_block_size_ = heap_detail::needed_size(key_length_ + 1);
  }
  if (split_parked_rest) {
    if (kFastPaths && reuse_parked(text, length)) return;
    split_parked_rest = release_element_backwards(split_parked_rest);
  }
  append_new(text, length);
}

void SplitList::finish() {
  while (split_parked_rest) split_parked_rest = release_element_backwards(split_parked_rest);
}

}  // namespace quib
