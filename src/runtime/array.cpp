#include "runtime/array.h"

#include <cstring>
#include <vector>

#include "driver/exit.h"
#include "runtime/field_elements.h"
#include "runtime/fast_paths.h"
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
// The indexes, and for each array SYMBOL (by its Ref) its index's place
// in `indexes` plus one, or 0.
std::vector<ArrayIndex> indexes;
std::vector<uint16_t> index_place;

ArrayIndex* index_of(const Symbol* array) {
  const Ref r = ref_of(array);
  if (r >= index_place.size() || !index_place[r]) return nullptr;
  ArrayIndex* index = &indexes[index_place[r] - 1];
  return index->active ? index : nullptr;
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
  if (index_place.empty()) index_place.assign(size_t{1} << 16, 0);
  if (!index_place[r]) {
    indexes.emplace_back();
    index_place[r] = static_cast<uint16_t>(indexes.size());
  }
  ArrayIndex& index = indexes[index_place[r] - 1];
  index.active = true;
  index.by_key.clear();
  for (Assoc* a = first_element(array); a; a = next_element(a)) {
    index.by_key.add(ref_of(a), KeyIndex::hash(key_text(a)));
    index.final_element = ref_of(a);
  }
  return &index;
}

void release_value(Ref v) {
  if (!v) return;
  heap_free_text(deref<Value>(v)->text);
  heap_free_record(v);
}
}  // namespace

void forget_array_indexes() {
  indexes.clear();
  index_place.clear();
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
  for (Ref head : retired_lists) {
    Assoc* a = deref<Assoc>(head);
    while (a) {
      Assoc* next = next_element(a);
      release_value(a->key);
      release_value(a->value);
      heap_free_record(ref_of(a));
      a = next;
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
  const char* wanted = text_of(subscript);
  Assoc* final_element = nullptr;
  ArrayIndex* index = index_of(array);
  uint32_t hash = 0;
  if (index) {
    hash = KeyIndex::hash(wanted);
    if (Ref found = index->by_key.find(wanted, hash)) return cell_of(array, deref<Assoc>(found));
    final_element = deref<Assoc>(index->final_element);
  } else {
    int walked = 0;
    for (Assoc* a = first_element(array); a; a = next_element(a), ++walked) {
      if (std::strcmp(key_text(a), wanted) == 0) return cell_of(array, a);
      final_element = a;
    }
    if (kFastPaths && walked >= kIndexedFrom) {
      index = build_index(array);
      hash = KeyIndex::hash(wanted);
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
    index->by_key.add(ref_of(element), hash);
    index->final_element = ref_of(element);
  }
  return cell;
}

}  // namespace quib
