#include "driver/entry.h"

#include <cstdlib>

#include "driver/command_line.h"
#include "driver/exit.h"
#include "exec/executor.h"
#include "parser/parser.h"
#include "platform/standard_descriptors.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {

void run_interpreter(int argc, char** argv) {
  // Without a stand-in for a closed standard descriptor, the program file
  // or a data file could become standard output or input. Only a process
  // out of descriptors could fail here.
  if (!occupy_closed_standard_descriptors()) std::_Exit(kExitFailure);
  set_standard_input_mode();
  parse_command_line(argc, argv);
  init_runtime(command_line.heap_size);
  store_text(symbol_value(fs_symbol), command_line.separator.c_str());
  store_text(symbol_value(rs_symbol), "\n");
  range_state_value = new_value();
  one_value = set_number(new_value(), 1);
  subspec_value = new_value();
  store_text(subspec_value, "@");
  // SUBSPEC stays of kind none until the program text names it.
  Symbol* subspec = install_symbol("SUBSPEC", false);
  subspec->target = ref_of(subspec_value);
  init_alias_table();
  rv_symbol = lookup_symbol("@@RV@@");
  parse_program();
}

}  // namespace quib
