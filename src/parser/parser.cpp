#include "parser/parser.h"

#include <cstdio>
#include <deque>
#include <string>

#include "driver/exit.h"
#include "parser/grammar_support.h"
#include "scanner/scanner.h"

int yyparse();

namespace quib {
namespace {

TokenSource token_source{next_token, lexeme};

// Every token's text, kept whole however long, for as long as actions may
// read it: the whole translation.
std::deque<std::string> token_texts;

}  // namespace

void set_token_source(TokenSource source) { token_source = source; }

int read_token(SemanticValue* value) {
  int token = token_source.next();
  *value = SemanticValue{};
  value->text = token_texts.emplace_back(token_text).c_str();
  return token;
}

void report_syntax_error() {
  const char* text = token_source.lexeme();
  if (text[0] == '\n') {
    std::fputs("Syntax error '\\' required for continuation accross lines\n", stdout);
  } else {
    std::printf("Syntax error in token '%s' in line %d\n", text, line_number);
  }
  shut_down(kExitFailure);
}

void parse_program() {
  yyparse();
  // The scanner starts the run at the end of the text, so the parser never
  // accepts; should it return all the same, that is no success.
  shut_down(kExitFailure);
}

}  // namespace quib
