// The layout of the records that live in the data heap: SYMBOL, VALUE,
// ASSOC, LABEL and INSTRUCTION. Records refer to each other and to their
// texts by 16-bit heap offsets (Ref), never by machine pointers, so each
// record takes a few bytes and a program of the dialect still fits in 64 KB.
// Only this header knows the field layout; code elsewhere uses the fields by
// name and converts with deref / ref_of.
#pragma once
#include <cstdint>

#include "runtime/heap.h"

namespace quib {

// ORDER SYMBOL KINDS: the numbers are the dialect's own.
enum SymbolKind : uint8_t {
  kKindNone = 0,
  kKindArray = 1,
  kKindVariable = 2,
  kKindFunction = 3,
};

/// One entry of the symbol table.
struct Symbol {
  Ref name;      // text; 0 only for the table's anonymous head
  uint8_t kind;  // SymbolKind
  uint8_t unused;
  Ref target;  // variable: its Value; array: its first Assoc; function: built-in index
  Ref next;    // next Symbol in creation order
};

/// The cell of every variable, constant, temporary, field and array element.
struct Value {
  Ref text;      // 0 = no text (an uninitialised value)
  Ref owner;     // the Symbol whose value this is, or 0
  float number;  // single precision, as everywhere in the dialect
};

/// One element of an associative array.
struct Assoc {
  Ref key;               // Value: a copy of the subscript made at creation
  Ref value;             // Value: the element's cell
  Ref owner;             // the array Symbol (set on the field array's elements only)
  Ref next;              // next Assoc in creation order
  uint8_t last;          // 1 on the final element of the list
  uint8_t field_number;  // on the field array's first 100 elements: their position
};

/// A named place in an instruction list.
struct Label {
  char name[4];  // at most 3 characters and the terminator
  Ref target;    // the Instruction it marks
  Ref next;      // chain of labels with the same number
};

/// Operand of an instruction: a Ref, a binding-slot index, a label name
/// stored in place, a label number, or a stack marker (see exec/eval_stack.h).
union Operand {
  uint32_t raw;
  Ref ref;
  char label[4];
  int16_t label_number;
};

/// One instruction of the two-address machine.
struct Instruction {
  uint16_t opcode;
  Ref next;
  Operand op1;
  Operand op2;
};

static_assert(sizeof(Symbol) == 8);
static_assert(sizeof(Value) == 8);
static_assert(sizeof(Assoc) == 10);
static_assert(sizeof(Label) == 8);
static_assert(sizeof(Instruction) == 12);

}  // namespace quib
