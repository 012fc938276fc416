// Operand binding: which alias, if any, an operand names. The 25 alias
// VALUEs lie in one small stretch of the heap, so a table over that stretch
// answers in one step what a scan of the alias table, entries 0 to 24 in
// order, would answer.
#pragma once
#include <cstdint>
#include <vector>

#include "exec/executor.h"

namespace quib {

inline uint32_t alias_stretch_start = 0;
/// Entry r holds k when alias k is the VALUE at alias_stretch_start + r,
/// else -1.
inline std::vector<int8_t> alias_index_at;
/// The stretch's length, alias_index_at.size(), kept beside its start.
inline uint32_t alias_stretch_length = 0;

/// Fills the table from alias_table.
void index_aliases();

/// The index of the alias that an operand names, or -1.
inline int alias_index_of(uint32_t operand) {
  const uint32_t offset = operand - alias_stretch_start;
  return offset < alias_stretch_length ? alias_index_at[offset] : -1;
}
/// Whether either operand lies in the aliases' stretch (and so may name one).
inline bool may_name_alias(uint32_t op1, uint32_t op2) {
  return (op1 - alias_stretch_start < alias_stretch_length) |
         (op2 - alias_stretch_start < alias_stretch_length);
}
/// Whether neither operand of `in` may name an alias.
inline bool names_no_alias(const Instruction* in) {
  return !may_name_alias(in->op1.raw, in->op2.raw);
}

// Alias operands stand for their binding slots during the handler only,
// so the instruction is back in its emitted form afterwards.
template <void (*handler)(Instruction*)>
inline void run_bound(Instruction* in) {
  // Most operands name no alias: one test of both spares the rest.
  if (!may_name_alias(in->op1.raw, in->op2.raw)) [[likely]] {
    handler(in);
    return;
  }
  const int alias1 = alias_index_of(in->op1.raw);
  const int alias2 = alias_index_of(in->op2.raw);
  if (alias1 >= 0) in->op1.raw = binding_slots[alias1];
  if (alias2 >= 0) in->op2.raw = binding_slots[alias2];
  handler(in);
  if (alias1 >= 0) in->op1.raw = ref_of(alias_table[alias1]);
  if (alias2 >= 0) in->op2.raw = ref_of(alias_table[alias2]);
}

}  // namespace quib
