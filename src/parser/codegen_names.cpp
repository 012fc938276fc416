#include "parser/codegen_names.h"

#include <cstring>
#include <set>
#include <unordered_map>

#include "builtins/builtin_table.h"
#include "driver/exit.h"
#include "parser/codegen_messages.h"
#include "parser/codegen_operands.h"
#include "runtime/symbol.h"
#include "runtime/value.h"
#include "scanner/scanner.h"

namespace quib {
namespace {

// The VALUE that an array's name stands for when it is used as an operand:
// the VALUE it had as a variable, if it was one, else one made for it.
std::unordered_map<const Symbol*, Value*> array_values;
// Loop variables are reached through their SYMBOL at run time, so they can
// never become arrays.
std::set<const Symbol*> loop_variables;

// ORDER PREDEFINED: the run time reads these through their SYMBOL's VALUE,
// so none of them may become an array.
constexpr const char* kPredefinedVariables[] = {
    "FS", "FILENAME", "NF", "NR", "OFMT", "OFS", "ORS", "RS", "FNR", "RSTART", "RLENGTH", "SUBSPEC",
};

bool is_predefined(const char* name) {
  for (const char* p : kPredefinedVariables) {
    if (std::strcmp(p, name) == 0) return true;
  }
  return false;
}

bool takes_regex_operand(const char* name) {
  const BuiltinEntry* row = find_builtin(name);
  return row && row->takes_pattern;
}

Value* value_of_array(Symbol* array) {
  Value*& v = array_values[array];
  if (!v) {
    v = new_value();
    v->owner = ref_of(array);
  }
  return v;
}

// A SYMBOL of kind none that is used as a variable gets a VALUE of its own.
Value* ensure_value(Symbol* s) {
  if (!s->target) {
    Value* v = new_value();
    v->owner = ref_of(s);
    s->target = ref_of(v);
  }
  return symbol_value(s);
}

}  // namespace

SemanticValue translate_name(const char* name) {
  if (takes_regex_operand(name)) {
    regex_operand = true;
    regex_allowed = 1;
  }
  Symbol* s = install_symbol(name, true);
  SemanticValue result{};
  result.symbol = s;
  switch (s->kind) {
    case kKindFunction:
      break;
    case kKindArray:
      result.value = value_of_array(s);
      break;
    case kKindNone:
      s->kind = kKindVariable;
      result.value = ensure_value(s);
      break;
    default:
      result.value = symbol_value(s);
  }
  return result;
}

void check_variable_use(const SemanticValue& name) {
  if (name.symbol->kind == kKindFunction) {
    fatal_errorf(kMsgFunctionAsValue, symbol_name(name.symbol));
  }
}

Symbol* array_named(const char* name) {
  Symbol* s = install_symbol(name, false);
  if (s->kind == kKindArray) return s;
  if (s->kind == kKindFunction) fatal_errorf(kMsgFunctionAsArray, name);
  if (loop_variables.count(s)) fatal_errorf(kMsgLoopVariableArray, name);
  if (is_predefined(name)) fatal_errorf(kMsgPredefinedAsArray, name);
  if (s->target) array_values[s] = symbol_value(s);
  s->target = 0;  // an array's target is its element list, empty for now
  s->kind = kKindArray;
  return s;
}

Symbol* loop_variable_named(const char* name) {
  Symbol* s = install_symbol(name, true);
  if (s->kind == kKindFunction) fatal_errorf(kMsgFunctionAsValue, name);
  if (s->kind == kKindArray) fatal_errorf(kMsgLoopVariableArray, name);
  ensure_value(s);
  loop_variables.insert(s);
  return s;
}

}  // namespace quib
