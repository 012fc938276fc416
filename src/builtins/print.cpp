// print: the items, each followed by the first character of OFS, then the
// first character of ORS; numeric-looking items are written through OFMT.
#include <cstring>

#include "builtins/builtins.h"
#include "builtins/format.h"
#include "builtins/output_target.h"
#include "exec/eval_stack.h"
#include "runtime/heap.h"
#include "runtime/limits.h"
#include "runtime/number_text.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {
namespace {

struct OutputVariables {
  uint32_t heap = 0;  // the heap the SYMBOLs were found in (heap_generation)
  Symbol* ofs = nullptr;
  Symbol* ors = nullptr;
  Symbol* ofmt = nullptr;
};

// Symbols never move or disappear, so they are looked up once per heap.
const OutputVariables& output_variables() {
  static OutputVariables vars;
  if (vars.heap != heap_generation) {
    vars.ofs = lookup_symbol("OFS");
    vars.ors = lookup_symbol("ORS");
    vars.ofmt = lookup_symbol("OFMT");
    vars.heap = heap_generation;
  }
  return vars;
}

const char* text_of_variable(const Symbol* s) {
  const Value* v = s ? symbol_value(s) : nullptr;
  return v ? text_of(v) : "";
}

// Only the first character separates; an empty separator writes nothing
// rather than a NUL byte.
void write_separator(std::FILE* out, const Symbol* s) {
  char c = text_of_variable(s)[0];
  if (c != '\0') putc_unlocked(c, out);
}

// OFMT is program-controlled, so it goes through the checked formatter like
// any printf format; the usual "%f" takes the exact fast conversion.
void write_number(std::FILE* out, const Value* item, const Symbol* ofmt_symbol) {
  const char* ofmt = text_of_variable(ofmt_symbol);
  if (ofmt[0] == '%' && ofmt[1] == 'f' && ofmt[2] == '\0') {
    char buffer[64];
    fwrite_unlocked(buffer, 1, format_fixed6(item->number, buffer), out);
    return;
  }
  static CompiledFormat compiled;
  if (compiled.source != ofmt) compile_c_format(ofmt, compiled);
  write_format(out, compiled, &item, 1);
}

}  // namespace

void builtin_print() {
  std::FILE* out = open_output_target(kMsgPrintOpen);
  // The items lie on the stack above the marker, last on top; the stack
  // bounds their number.
  const Value* items[kEvalStackSize];
  int count = 0;
  for (StackEntry e = builtin_pop(); e != kArgumentMarker; e = builtin_pop()) {
    items[count++] = entry_value(e);
  }
  const OutputVariables& vars = output_variables();
  while (count > 0) {
    const Value* item = items[--count];
    if (item && has_text(item)) {
      if (value_looks_numeric(item)) {
        write_number(out, item, vars.ofmt);
      } else {
        fputs_unlocked(text_of(item), out);
      }
    }
    write_separator(out, vars.ofs);
  }
  write_separator(out, vars.ors);
  close_output_target(out);
}

}  // namespace quib
