#include "runtime/symbol.h"

#include <cstring>

#include "driver/exit.h"
#include "runtime/limits.h"
#include "runtime/value.h"

namespace quib {
namespace {
Ref table_head;
Ref table_tail;  // the last entry, so installation need not walk the list
}  // namespace

void init_symbol_table() {
  Symbol* head = new_symbol();
  table_head = table_tail = ref_of(head);
}

Symbol* new_symbol() {
  Ref r = heap_alloc_record(sizeof(Symbol));
  if (!r) fatal_error(kMsgOutOfMemorySymbol);
  return deref<Symbol>(r);
}

const char* symbol_name(const Symbol* s) { return s->name ? text_at(s->name) : ""; }

Symbol* lookup_symbol(const char* name) {
  for (Symbol* s = deref<Symbol>(deref<Symbol>(table_head)->next); s; s = deref<Symbol>(s->next)) {
    if (std::strcmp(text_at(s->name), name) == 0) return s;
  }
  return nullptr;
}

Symbol* install_symbol(const char* name, bool wants_value) {
  if (Symbol* found = lookup_symbol(name)) return found;
  Symbol* s = new_symbol();
  deref<Symbol>(table_tail)->next = ref_of(s);
  table_tail = ref_of(s);
  // The name is a text like any other; a scratch VALUE is not needed.
  size_t length = std::strlen(name);
  Ref block = heap_alloc_text(length + 1);
  if (!block) fatal_error(kMsgOutOfMemory);
  std::memcpy(text_at(block), name, length + 1);
  s->name = block;
  s->kind = kKindNone;
  if (wants_value) {
    Value* v = new_value();
    v->owner = ref_of(s);
    s->target = ref_of(v);
    s->kind = kKindVariable;
  }
  return s;
}

}  // namespace quib
