#include "exec/executor.h"

#include <algorithm>

#include "exec/binding.h"
#include "exec/jumps.h"
#include "plan/steps.h"
#include "runtime/value.h"

namespace quib {

void index_aliases() {
  uint32_t low = UINT32_MAX, high = 0;
  for (const Value* alias : alias_table) {
    low = std::min<uint32_t>(low, ref_of(alias));
    high = std::max<uint32_t>(high, ref_of(alias));
  }
  alias_stretch_start = low;
  alias_index_at.assign(high - low + 1, -1);
  // From the last to the first, so that the lowest index wins as in a scan.
  for (int k = kAliasCount - 1; k >= 0; --k) alias_index_at[ref_of(alias_table[k]) - low] = k;
  alias_stretch_length = static_cast<uint32_t>(alias_index_at.size());
}

void init_alias_table() {
  for (Value*& alias : alias_table) alias = new_value();
  index_aliases();
  forget_jump_targets();
  forget_planned_steps();
}

}  // namespace quib
