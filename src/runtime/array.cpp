#include "runtime/array.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/exit.h"
#include "records/fields.h"
#include "runtime/limits.h"
#include "runtime/runtime.h"
#include "runtime/value.h"

namespace quib {

namespace {
std::vector<Ref> retired_lists;

// Large arrays get an index from key text to element beside the list, so a
// lookup need not compare every key. Keys are unique within a list and
// never change, so the index finds exactly the element the walk would.
// The list itself, and its order, stay as they are.
constexpr int kIndexedFrom = 16;
struct ArrayIndex {
  std::unordered_map<std::string_view, Ref> by_key;
  Ref final_element = 0;
};
std::unordered_map<Ref, ArrayIndex> indexes;  // by array SYMBOL

std::string_view key_text(const Assoc* a) { return text_of(deref<Value>(a->key)); }

// The cell of a found element. A field's text may still wait in the record
// buffer: it is stored the moment the program reaches the field.
Value* cell_of(const Symbol* array, const Assoc* a) {
  if (array == field_array) reach_field(a->field_number);
  return deref<Value>(a->value);
}

void build_index(Symbol* array) {
  ArrayIndex& index = indexes[ref_of(array)];
  index.by_key.clear();
  for (Assoc* a = first_element(array); a; a = next_element(a)) {
    index.by_key.emplace(key_text(a), ref_of(a));
    index.final_element = ref_of(a);
  }
}

void release_value(Ref v) {
  if (!v) return;
  heap_free_text(deref<Value>(v)->text);
  heap_free_record(v);
}
}  // namespace

void retire_elements(Symbol* array) {
  indexes.erase(ref_of(array));
  if (array->kind == kKindArray && array->target) retired_lists.push_back(array->target);
  array->target = 0;
}

void reclaim_retired_elements() {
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
}

Assoc* new_assoc() {
  Ref r = heap_alloc_record(sizeof(Assoc));
  if (!r) fatal_error(kMsgOutOfMemoryAssoc);
  return deref<Assoc>(r);
}

Value* array_element(Symbol* array, const Value* subscript) {
  if (array->kind != kKindArray) fatal_error(kMsgArrayTypeMismatch);
  if (array == field_array) {
    if (Assoc* field = field_element_for(subscript)) return cell_of(array, field);
  }
  const char* wanted = text_of(subscript);
  Assoc* final_element = nullptr;
  auto indexed = indexes.find(ref_of(array));
  if (indexed != indexes.end()) {
    auto found = indexed->second.by_key.find(wanted);
    if (found != indexed->second.by_key.end()) return cell_of(array, deref<Assoc>(found->second));
    final_element = deref<Assoc>(indexed->second.final_element);
  } else {
    int walked = 0;
    for (Assoc* a = first_element(array); a; a = next_element(a), ++walked) {
      if (std::strcmp(text_of(deref<Value>(a->key)), wanted) == 0) return cell_of(array, a);
      final_element = a;
    }
    if (walked >= kIndexedFrom) {
      build_index(array);
      indexed = indexes.find(ref_of(array));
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
  if (indexed != indexes.end()) {
    indexed->second.by_key.emplace(key_text(element), ref_of(element));
    indexed->second.final_element = ref_of(element);
  }
  return cell;
}

}  // namespace quib
