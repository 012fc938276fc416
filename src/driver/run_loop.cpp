#include "driver/run_loop.h"

#include <cstddef>
#include <string>

#include "builtins/print.h"
#include "driver/command_line.h"
#include "driver/exit.h"
#include "exec/executor.h"
#include "exec/opcodes.h"
#include "parser/emit.h"
#include "plan/field_use.h"
#include "plan/steps.h"
#include "records/fields.h"
#include "records/record_reader.h"
#include "regex/regex.h"
#include "runtime/array.h"
#include "runtime/limits.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {
namespace {

// Whether an instruction of the lists (null ones skipped) has an operand
// that refers to the variable's SYMBOL or to its VALUE. Only such an
// instruction can read or assign the variable. An operand that holds a
// label or a slot number and happens to equal one of the two only makes
// the answer yes.
bool names_variable(const Instruction* const* lists, int count, const Symbol* s) {
  const Ref symbol = ref_of(s);
  const Ref value = s->target;
  const auto names = [&](Operand op) { return op.ref == symbol || op.ref == value; };
  for (int i = 0; i < count; ++i) {
    for (const Instruction* in = lists[i]; in; in = deref<Instruction>(in->next)) {
      if (names(in->op1) || names(in->op2)) return true;
      if (in->opcode == HALT) break;
    }
  }
  return false;
}

// Runs the main list over every record of every data file, in the order of
// the command line. Returns when the inputs are exhausted or at `exit`.
void run_records(Value* filename) {
  const std::vector<std::string>& files = command_line.files;
  size_t next_file = 1;
  for (;;) {
    if (next_record() != 0) {
      if (next_file >= files.size()) return;
      const std::string& name = files[next_file++];
      store_text(filename, name.c_str(), name.size());
      reset_input_counters();
      if (!open_input(name.c_str())) fatal_error(kMsgLaterDataFile);
      continue;
    }
    // After `exit` the current record's fields stay for END.
    int result = run_list(main_head);
    reclaim_retired_elements();
    if (result == 1) return;
    clear_fields();
  }
}

}  // namespace

void run_program() {
  nf_symbol = lookup_symbol("NF");
  nr_symbol = lookup_symbol("NR");
  ofs_symbol = lookup_symbol("OFS");
  ofmt_symbol = lookup_symbol("OFMT");
  ors_symbol = lookup_symbol("ORS");

  init_fields();
  const Instruction* lists[] = {begin_head, main_head, end_head};
  find_observed_fields(lists, 3);
  note_unnamed_variables(!names_variable(lists, 3, nr_symbol),
                         !names_variable(lists, 3, fnr_symbol),
                         !names_variable(lists, 3, rs_symbol));
  note_unnamed_field_separator(!names_variable(lists, 3, fs_symbol));
  note_unnamed_field_count(!names_variable(lists, 3, nf_symbol));
  note_unnamed_output_separators(!names_variable(lists, 3, ofs_symbol) &&
                                 !names_variable(lists, 3, ors_symbol));
  plan_steps(lists, 3);

  blank_line_pattern = new_value();
  if (const char* compiled = compile_regex("^$")) store_text(blank_line_pattern, compiled);

  store_text(symbol_value(ofs_symbol), " ");
  store_text(symbol_value(ofmt_symbol), "%f");
  store_text(symbol_value(ors_symbol), "\n");

  Value* filename = symbol_value(lookup_symbol("FILENAME"));
  const std::string first = command_line.files.empty() ? std::string() : command_line.files[0];
  store_text(filename, first.c_str(), first.size());
  if (!open_input(first.c_str())) fatal_error(kMsgFirstDataFile);
  reset_input_counters();

  // `exit` in BEGIN ends BEGIN only: the records are still read.
  if (begin_head) run_list(begin_head);
  reclaim_retired_elements();
  run_records(filename);
  if (end_head) run_list(end_head);
  shut_down(kExitOk);
}

}  // namespace quib
