// The runtime data that exists before the program text is read, and the
// shared VALUEs and SYMBOLs that every subsystem reaches directly.
#pragma once
#include <cstdint>

#include "runtime/layout.h"

namespace quib {

inline Value* zero_value = nullptr;         // text "0.000000", number 0
inline Value* one_value = nullptr;          // text "1.000000", number 1
inline Value* subspec_value = nullptr;      // joins the parts of a[i, j]; text "@"
inline Value* range_state_value = nullptr;  // shared by every range pattern

inline Symbol* rv_symbol = nullptr;  // "@@RV@@": where built-ins leave their result
inline Symbol* fs_symbol = nullptr;
inline Symbol* rs_symbol = nullptr;
inline Symbol* fnr_symbol = nullptr;
inline Symbol* field_array = nullptr;  // "$$$$": $0 .. $99

inline Value* rv_value() { return deref<Value>(rv_symbol->target); }

/// Creates the data heap with `heap_size` bytes and everything that exists
/// before the program text is read: the symbol table with the predefined
/// symbols, `zero_value`, the label table, the empty main list and the
/// sorted opcode table. Ends with AWKALL01E when the heap cannot be made.
void init_runtime(uint32_t heap_size);

}  // namespace quib
