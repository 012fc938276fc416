// print: the items, each followed by the first character of OFS, then the
// first character of ORS; numeric-looking items are written through OFMT.
#include "builtins/builtins.h"
#include "builtins/format.h"
#include "builtins/output_line.h"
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

// Nothing the statement does between its first and last write runs program
// code, so the variables' texts are read once, before the first item.
struct PrintSettings {
  char separator;   // first character of OFS; NUL: write nothing
  char terminator;  // first character of ORS; NUL: write nothing
  bool ofmt_is_fixed6;
  const char* ofmt;
};

PrintSettings read_settings() {
  const OutputVariables& vars = output_variables();
  const char* ofmt = text_of_variable(vars.ofmt);
  return {text_of_variable(vars.ofs)[0], text_of_variable(vars.ors)[0],
          ofmt[0] == '%' && ofmt[1] == 'f' && ofmt[2] == '\0', ofmt};
}

// OFMT is program-controlled, so it goes through the checked formatter like
// any printf format; the usual "%f" takes the exact fast conversion.
void put_number(OutputLine& line, std::FILE* out, const Value* item,
                const PrintSettings& settings) {
  if (settings.ofmt_is_fixed6) {
    constexpr size_t kFixed6Room = 64;  // what format_fixed6 may write
    line.commit(format_fixed6(item->number, line.reserve(kFixed6Room)));
    return;
  }
  static CompiledFormat compiled;
  if (compiled.source != settings.ofmt) compile_c_format(settings.ofmt, compiled);
  line.send();
  write_format(out, compiled, &item, 1);
}

void put_separator(OutputLine& line, char c) {
  if (c != '\0') line.put_char(c);
}

}  // namespace

void builtin_print() {
  std::FILE* out = open_output_target(kMsgPrintOpen);
  // The items lie on the stack above the argument marker, last on top.
  // They are read in place; the depth ends where the built-in pops that
  // take them and the marker would leave it.
  const int top = eval_depth;
  int bottom = top > 0 ? top - 1 : 0;
  while (bottom >= 1 && eval_stack[bottom] != kArgumentMarker) --bottom;
  eval_depth = bottom;

  const PrintSettings settings = read_settings();
  OutputLine line(out);
  for (int i = bottom + 1; i < top; ++i) {
    const Value* item = entry_value(eval_stack[i]);
    if (item && has_text(item)) {
      if (value_looks_numeric(item)) {
        put_number(line, out, item, settings);
      } else {
        text_of(item);  // writes a due number text into the block
        line.put_block_text(item->text);
      }
    }
    put_separator(line, settings.separator);
  }
  put_separator(line, settings.terminator);
  line.send();
  close_output_target(out);
}

}  // namespace quib
