// The symbol table: a list of SYMBOLs in creation order behind an anonymous
// head, searched linearly with case-sensitive byte comparison.
#pragma once
#include "runtime/layout.h"

namespace quib {

/// Creates the anonymous head entry; called once by init_runtime.
void init_symbol_table();
/// A fresh SYMBOL, all fields clear ("AWKMEM01E Out of memory for SYMBOL").
Symbol* new_symbol();
/// The SYMBOL named `name`, or null.
Symbol* lookup_symbol(const char* name);
/// The existing SYMBOL of that name unchanged, or a new one of kind none;
/// with `wants_value` a new one gets a VALUE of its own and kind variable.
Symbol* install_symbol(const char* name, bool wants_value);
/// The name text of a SYMBOL ("" for the head).
const char* symbol_name(const Symbol* s);
/// The VALUE a variable SYMBOL holds.
inline Value* symbol_value(const Symbol* s) { return deref<Value>(s->target); }

}  // namespace quib
