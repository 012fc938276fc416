#include "records/field_use.h"

#include <cstdint>
#include <vector>

#include "exec/binding.h"
#include "exec/opcodes.h"
#include "records/fields.h"
#include "runtime/runtime.h"

namespace quib {
namespace {

template <class Visit>
void for_each_instruction(const Instruction* const* lists, int count, Visit visit) {
  for (int i = 0; i < count; ++i) {
    for (const Instruction* in = lists[i]; in; in = deref<Instruction>(in->next)) {
      visit(in);
      if (in->opcode == HALT) break;
    }
  }
}

// Opcodes that never write through a VALUE operand (ASSIGN writes only the
// variable its SYMBOL names).
bool only_reads_operands(uint16_t opcode) {
  switch (opcode) {
    case HALT:
    case ASSIGN:
    case ELEMENT:
    case GOTO:
    case EQ:
    case NE:
    case GE:
    case LE:
    case LT:
    case GT:
    case NOP:
    case MEMBER:
    case MATCHOP:
      return true;
    default:
      return false;
  }
}

}  // namespace

void find_observed_fields(const Instruction* const* lists, int count) {
  // $0 is also reached without an instruction naming it (patterns, built-ins
  // that default to the record), so its number always counts.
  uint64_t low = 1, high = 0;
  bool computed = false;
  std::vector<Ref> subscripts;
  const Ref fields = ref_of(field_array);
  for_each_instruction(lists, count, [&](const Instruction* in) {
    if (in->opcode != ELEMENT || in->op1.ref != fields) return;
    const Value* subscript = deref<Value>(in->op2.ref);
    // A binding slot, a variable or a temporary can name any field.
    if (alias_index_of(in->op2.raw) >= 0 || !subscript || subscript->owner) {
      computed = true;
      return;
    }
    subscripts.push_back(in->op2.ref);
    if (const Assoc* field = field_element_for(subscript)) {
      const int n = field->field_number;
      (n < 64 ? low : high) |= uint64_t{1} << (n & 63);
    }
  });
  // A constant that an instruction may write (an arithmetic target, or
  // pushed for a built-in that assigns to its argument) could come to name
  // another field: give up then.
  for_each_instruction(lists, count, [&](const Instruction* in) {
    if (only_reads_operands(in->opcode)) return;
    for (Ref r : subscripts) {
      if (in->op1.raw == r || in->op2.raw == r) computed = true;
    }
  });
  if (computed) low = high = ~uint64_t{0};
  set_observed_field_numbers(low, high);
}

}  // namespace quib
