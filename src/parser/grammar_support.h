// What the generated parser needs besides the grammar: the token reader,
// the syntax-error report, the parse-stack size and the code generator.
#pragma once
#include "exec/opcodes.h"
#include "parser/codegen_expressions.h"
#include "parser/codegen_names.h"
#include "parser/codegen_output.h"
#include "parser/codegen_statements.h"
#include "parser/emit.h"
#include "parser/semantic_value.h"
#include "runtime/limits.h"

// Bison reports the stack full when the entry it has just pushed fills the
// last place, so one more place than the 150 entries the parser may hold.
// The stack never grows: a deeper nesting is a syntax error.
#define YYINITDEPTH (quib::kParseStackSize + 1)
#define YYMAXDEPTH (quib::kParseStackSize + 1)

namespace quib {

/// The next token, with a copy of its text that lasts to the end of the
/// translation as its semantic value.
int read_token(SemanticValue* value);
/// The one line of a syntax error or a full parse stack, then the end.
[[noreturn]] void report_syntax_error();

}  // namespace quib
