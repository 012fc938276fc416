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
#include "runtime/runtime.h"
#include "runtime/value.h"

namespace quib {

namespace {
std::vector<Ref> retired_lists;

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
Value* cell_of(const Symbol* array, const Assoc* a) {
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
}  // namespace

void forget_array_indexes() {
  index_table.reset();
  indexes.clear();
  retired_lists.clear();
  retired_lists_waiting = false;
}

void retire_elements(Symbol* array) {
  // The index's place is kept for the array's next list.
  if (ArrayIndex* index = index_of(array)) {
    index->by_key.clear();
    index->final_element = 0;
    index->active = false;
  }
  if (array->kind == kKindArray && array->target) {
    retired_lists.push_back(array->target);
    retired_lists_waiting = true;
  }
  array->target = 0;
}

void reclaim_retired_lists() {
  // Each element gives back its key's text, the key, its value's text, the
  // value and itself, in that order; the element's fields are read before
  // the element itself is freed.
  for (Ref head : retired_lists) {
    Ref a = head;
    while (a) {
      const Assoc element = *deref<Assoc>(a);
      release_value(element.key);
      release_value(element.value);
      heap_free_block(a);
      a = element.last ? 0 : element.next;
    }
  }
  retired_lists.clear();
  retired_lists_waiting = false;
}

Assoc* new_assoc() {
  Ref r = heap_alloc_record(sizeof(Assoc));
  if (!r) fatal_error(kMsgOutOfMemoryAssoc);
  return deref<Assoc>(r);
}

Value* array_element(Symbol* array, const Value* subscript) {
  if (array->kind != kKindArray) fatal_error(kMsgArrayTypeMismatch);
  if (kFastPaths && array == field_array) {
    if (Assoc* field = field_element_for(subscript)) return cell_of(array, field);
  }
  Assoc* final_element = nullptr;
  ArrayIndex* index = index_of(array);
  KeyIndex::Key wanted;
  if (index) {
    wanted = KeyIndex::measure(subscript);
    if (Ref found = index->by_key.find(wanted)) return cell_of(array, deref<Assoc>(found));
    final_element = deref<Assoc>(index->final_element);
  } else {
    const char* text = text_of(subscript);
    int walked = 0;
    for (Assoc* a = first_element(array); a; a = next_element(a), ++walked) {
      if (std::strcmp(key_text(a), text) == 0) return cell_of(array, a);
      final_element = a;
    }
    if (kFastPaths && walked >= kIndexedFrom) {
      index = build_index(array);
      wanted = KeyIndex::measure(subscript);
    }
  }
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

}  // namespace quib
