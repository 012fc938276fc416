/* Placeholder grammar until the translator lands. */
%code requires {
#include <cstdint>
}
%code {
#include "driver/exit.h"
#include "parser/parser.h"
#include "scanner/scanner.h"
static int yylex() { return quib::next_token(); }
static void yyerror(const char*) { quib::shut_down(quib::kExitFailure); }
}
%%
program: %empty ;
%%
namespace quib {
void parse_program() {
  yyparse();
  shut_down(kExitOk);
}
}  // namespace quib
