// split: a text cut into the elements 1, 2, ... of an array at the first
// character of a separator, with white space around elements dropped.
#include "builtins/arguments.h"
#include "builtins/builtins.h"
#include "runtime/array.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"

namespace quib {
namespace {

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skip_white(const char* p) {
  while (is_white(*p)) ++p;
  return p;
}

// Appends elements to a fresh list of `array` (none when the array is
// unknown: the elements are then only counted).
struct ElementAppender {
  Symbol* array;
  Assoc* tail = nullptr;
  int count = 0;

  void append(const char* text, size_t length) {
    ++count;
    if (!array) return;
    Value* cell = new_text_value(text, length);
    scan_number(cell);
    Value* key = new_count_value(static_cast<uint32_t>(count));
    Assoc* element = new_assoc();
    element->key = ref_of(key);
    element->value = ref_of(cell);
    element->last = 1;
    if (tail) {
      tail->next = ref_of(element);
      tail->last = 0;
    } else {
      array->target = ref_of(element);
    }
    tail = element;
  }
};

}  // namespace

void builtin_split() {
  StackEntry first = builtin_pop();
  StackEntry second = builtin_pop();
  StackEntry third = builtin_pop();
  const Value *s, *a, *separator;
  if (third == kArgumentMarker) {
    s = argument_of(second);
    a = argument_of(first);
    separator = symbol_value(fs_symbol);
  } else {
    s = argument_of(third);
    a = argument_of(second);
    separator = argument_of(first);
    take_argument_marker();
  }
  const char c = argument_text(separator)[0];
  Symbol* array = a ? deref<Symbol>(a->owner) : nullptr;
  if (array) {
    // The old elements go back to the heap only after the running list has
    // ended: a binding slot or the for-in iterator may still name them, and
    // the text being split may be one of them.
    retire_elements(array);
    array->kind = kKindArray;
  }
  ElementAppender elements{array};
  // The arena never moves, so the text stays put while elements are made.
  const char* p = argument_text(s);
  while (true) {
    p = skip_white(p);
    if (*p == '\0') break;
    const char* q = p;
    if (*p != c) {
      // Up to and including the character followed by c or the end.
      do {
        ++q;
      } while (*q != '\0' && *q != c);
    }
    elements.append(p, static_cast<size_t>(q - p));
    if (*q != '\0') ++q;  // past the separator
    p = skip_white(q);
    if (*p == '\0') break;
  }
  set_number(rv_value(), static_cast<float>(elements.count));
}

}  // namespace quib
