// print: the items, each followed by the first character of OFS, then the
// first character of ORS; numeric-looking items are written through OFMT.
#include "builtins/print.h"

#include "builtins/builtins.h"
#include "builtins/format.h"
#include "builtins/output_line.h"
#include "builtins/output_target.h"
#include "builtins/stream_write.h"
#include "exec/eval_stack.h"
#include "records/fields.h"
#include "records/record_reader.h"
#include "runtime/fast_paths.h"
#include "runtime/heap.h"
#include "runtime/limits.h"
#include "runtime/number_text.h"
#include "runtime/symbol.h"
#include "runtime/text_bytes.h"
#include "runtime/value.h"

namespace quib {
namespace {

struct OutputVariables {
  uint32_t heap = 0;  // the heap the SYMBOLs were found in (heap_generation)
  Symbol* ofs = nullptr;
  Symbol* ors = nullptr;
  Symbol* ofmt = nullptr;
  // While no instruction names OFS or ORS, their first characters, once
  // read in this heap, are kept here: nothing can change them.
  bool separators_kept = false;
  char separator = '\0';
  char terminator = '\0';
};
OutputVariables output_vars;
bool output_separators_unnamed = false;

// Symbols never move or disappear, so they are looked up once per heap.
OutputVariables& output_variables() {
  OutputVariables& vars = output_vars;
  if (vars.heap != heap_generation) [[unlikely]] {
    vars.ofs = lookup_symbol("OFS");
    vars.ors = lookup_symbol("ORS");
    vars.ofmt = lookup_symbol("OFMT");
    vars.separators_kept = false;
    vars.heap = heap_generation;
  }
  return vars;
}

const char* text_of_variable(const Symbol* s) {
  const Value* v = s ? symbol_value(s) : nullptr;
  return v ? text_of(v) : "";
}

// The first characters of OFS and ORS, as a statement reads them before it
// writes anything.
struct Separators {
  char separator;
  char terminator;
};
[[gnu::noinline]] Separators read_separators(OutputVariables& vars) {
  const Separators read{text_of_variable(vars.ofs)[0], text_of_variable(vars.ors)[0]};
  if (kFastPaths && output_separators_unnamed) {
    vars.separator = read.separator;
    vars.terminator = read.terminator;
    vars.separators_kept = true;
  }
  return read;
}
inline Separators output_separators(OutputVariables& vars) {
  if (vars.separators_kept) return {vars.separator, vars.terminator};
  return read_separators(vars);
}

// Nothing the statement does between its first and last write runs program
// code, so the variables' texts are read once: the separators before the
// first item, OFMT at the first number.
class PrintSettings {
 public:
  explicit PrintSettings(OutputVariables& vars) : PrintSettings(output_separators(vars), vars) {}

  const char separator;   // first character of OFS; NUL: write nothing
  const char terminator;  // first character of ORS; NUL: write nothing

  const char* ofmt() {
    if (!ofmt_) ofmt_ = text_of_variable(ofmt_symbol_);
    return ofmt_;
  }
  bool ofmt_is_fixed6() {
    if (!kFastPaths) return false;  // every number goes through OFMT's format
    const char* f = ofmt();
    return f[0] == '%' && f[1] == 'f' && f[2] == '\0';
  }

 private:
  PrintSettings(Separators separators, const OutputVariables& vars)
      : separator(separators.separator),
        terminator(separators.terminator),
        ofmt_symbol_(vars.ofmt) {}

  const Symbol* ofmt_symbol_;
  const char* ofmt_ = nullptr;
};

void write_through_ofmt(std::FILE* out, const Value* item, PrintSettings& settings) {
  static CompiledFormat compiled;
  if (compiled.source != settings.ofmt()) compile_c_format(settings.ofmt(), compiled);
  write_format(out, compiled, &item, 1);
}

// OFMT is program-controlled, so it goes through the checked formatter like
// any printf format; the usual "%f" takes the exact fast conversion, written
// straight into the line.
[[gnu::noinline]] void put_number_through_ofmt(OutputLine& line, std::FILE* out, const Value* item,
                                               PrintSettings& settings) {
  line.send();
  write_through_ofmt(out, item, settings);
  line.commit(OutputLine::put_separator(settings.separator, line.reserve(1)));
}

[[gnu::always_inline]] inline void put_number(OutputLine& line, std::FILE* out, const Value* item,
                                              PrintSettings& settings) {
  if (settings.ofmt_is_fixed6()) [[likely]] {
    constexpr size_t kFixed6Room = 64;  // what format_fixed6 may write
    char* at = line.reserve(kFixed6Room + 1);
    at += format_fixed6(item->number, at);
    line.commit(OutputLine::put_separator(settings.separator, at));
    return;
  }
  put_number_through_ofmt(line, out, item, settings);
}

// A field lent to print (lend_field_text_to_call) is written from the
// record buffer, where its text lies, when its first byte shows it is no
// number. One that may be numeric is printed through its number, which
// only its store reads: it is stored first, and read from its cell like
// any item. Null for any other item.
[[gnu::always_inline]] inline const char* lent_item_text(const Value* item) {
  const char* lent = lent_text_for(item);
  if (lent && may_start_number(lent[0])) {
    store_lent_field();
    return nullptr;
  }
  return lent;
}

// Only the last item can be lent (`kMayBeLent`).
template <bool kMayBeLent>
[[gnu::always_inline]] inline void put_item(OutputLine& line, std::FILE* out, const Value* item,
                                            PrintSettings& settings) {
  const char* lent = kMayBeLent ? lent_item_text(item) : nullptr;
  if (lent) {
    line.put_text(lent, lent_length, settings.separator);
  } else if (!item || !has_text(item)) {
    line.commit(OutputLine::put_separator(settings.separator, line.reserve(1)));
  } else if (value_looks_numeric(item)) {
    put_number(line, out, item, settings);
  } else {
    text_of(item);  // writes a due number text into the block
    line.put_block_text(item->text, settings.separator);
  }
}

// A statement with one item that takes a stdio call of its own (a text,
// typically the record, or a number under an OFMT other than "%f") gains
// nothing from gathering, so it is written directly. False when the item
// is not of that kind and nothing has been written.
[[gnu::always_inline]] inline bool print_lone_item(std::FILE* out, const Value* item,
                                                   PrintSettings& settings) {
  if (const char* lent = lent_item_text(item)) {
    write_line(out, lent, lent_length, settings.separator, settings.terminator);
  } else if (!item || !has_text(item)) {
    return false;
  } else if (!value_looks_numeric(item)) {
    // The text ends inside its block, so it is measured within it.
    const char* text = text_of(item);
    write_line(out, text, text_length_within(text, heap_text_capacity(item->text)),
               settings.separator, settings.terminator);
  } else if (!settings.ofmt_is_fixed6()) {
    write_through_ofmt(out, item, settings);
    if (settings.separator) write_byte(out, settings.separator);
    if (settings.terminator) write_byte(out, settings.terminator);
  } else {
    return false;
  }
  return true;
}

// The plain way: every item, separator and terminator written to the
// stream by itself.
void print_items_one_by_one(std::FILE* out, int bottom, int top, PrintSettings& settings) {
  for (int i = bottom + 1; i < top; ++i) {
    const Value* item = entry_value(eval_stack[i]);
    if (item && has_text(item)) {
      if (value_looks_numeric(item)) {
        write_through_ofmt(out, item, settings);
      } else if (std::fputs(text_of(item), out) == EOF) {
        output_failed(out);
      }
    }
    if (settings.separator && std::putc(settings.separator, out) == EOF) output_failed(out);
  }
  if (settings.terminator && std::putc(settings.terminator, out) == EOF) output_failed(out);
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

  PrintSettings settings(output_variables());
  if (!kFastPaths) {
    print_items_one_by_one(out, bottom, top, settings);
    close_output_target(out);
    return;
  }
  if (top - bottom == 2 && print_lone_item(out, entry_value(eval_stack[top - 1]), settings)) {
    close_output_target(out);
    return;
  }
  OutputLine line(out);
  for (int i = bottom + 1; i < top - 1; ++i)
    put_item<false>(line, out, entry_value(eval_stack[i]), settings);
  if (top - bottom >= 2) put_item<true>(line, out, entry_value(eval_stack[top - 1]), settings);
  line.commit(OutputLine::put_separator(settings.terminator, line.reserve(1)));
  line.send();
  close_output_target(out);
}

void print_value_alone(const Value* item) {
  PrintSettings settings(output_variables());
  if (print_lone_item(stdout, item, settings)) return;
  OutputLine line(stdout);
  put_item<true>(line, stdout, item, settings);
  line.commit(OutputLine::put_separator(settings.terminator, line.reserve(1)));
  line.send();
}

void print_text_line(const char* text, size_t length) {
  // What print_lone_item writes for a lent text, the separators read as
  // the settings read them.
  const Separators separators = output_separators(output_variables());
  write_line(stdout, text, length, separators.separator, separators.terminator);
}

namespace {
[[gnu::noinline]] void print_record_text_line_generally(const char* text, size_t length) {
  const Separators separators = output_separators(output_variables());
  write_line(stdout, text, length, separators.separator, separators.terminator);
}
}  // namespace

void print_record_text_line(const char* text, size_t length) {
  static_assert(kRecordPadding >= kPaddedLineRead);
  // Mostly the separators are kept and the line fits the stream's room:
  // this way calls nothing.
  const OutputVariables& vars = output_vars;
  if (vars.separators_kept && vars.heap == heap_generation &&
      put_padded_line_at_once(stdout, text, length, vars.separator, vars.terminator)) [[likely]]
    return;
  print_record_text_line_generally(text, length);
}

void note_unnamed_output_separators(bool unnamed) {
  output_separators_unnamed = unnamed;
  output_vars.separators_kept = false;
}

}  // namespace quib
