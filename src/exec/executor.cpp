#include "exec/executor.h"

#include "runtime/value.h"

namespace quib {

void init_alias_table() {
  for (Value*& alias : alias_table) alias = new_value();
}

int run_list(Instruction*) { return 0; }  // placeholder until the dispatch loop lands

}  // namespace quib
