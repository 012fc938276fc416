#include "scanner/scanner.h"

#include <cstdio>
#include <string_view>

#include "driver/run_loop.h"
#include "exec/opcodes.h"
#include "scanner/program_text.h"
#include "scanner/scanner_messages.h"

namespace quib {

EndOfTextHandler end_of_program_text = run_program;

namespace {

std::string last_lexeme;

// Bitwise assignments carry codes of their own: the opcode table has no
// entries for them, the code generator maps them to BITAND/BITOR/BITXOR.
constexpr char kBitAndAssign = 36;
constexpr char kBitOrAssign = 37;
constexpr char kBitXorAssign = 38;

struct Keyword {
  std::string_view word;
  int token;
};
constexpr Keyword kKeywords[] = {
    {"for", tok::FOR},       {"while", tok::WHILE},       {"if", tok::IF},
    {"in", tok::IN},         {"else", tok::ELSE},         {"print", tok::PRINT},
    {"printf", tok::PRINTF}, {"break", tok::BREAK},       {"next", tok::NEXT},
    {"exit", tok::EXIT},     {"continue", tok::CONTINUE}, {"BEGIN", tok::BEGIN},
    {"END", tok::END},
};

bool is_blank(int c) { return c == ' ' || c == '\t'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// How a rule ends the current match.
enum class Effect {
  kText,       // token_text := the matched text
  kCode,       // token_text[0] := the code, the rest unchanged
  kUnchanged,  // token_text untouched (BEGIN, END, NEWLINE)
  // No token: scanning goes on after
  kBlanks,
  kLineEnd,  // a newline or a continued line, counted
  kComment,  // "#", the rest of its line dropped
  kUnknown,  // a byte no other rule takes, reported
};

struct Match {
  int length;
  int token;  // 0 for text that is skipped
  Effect effect;
  char code = 0;
};

Match text_token(int length, int token) { return {length, token, Effect::kText}; }
Match code_token(int length, int token, char code) { return {length, token, Effect::kCode, code}; }
Match skip(int length, Effect effect) { return {length, 0, effect}; }

// A number: digits, digits "." digits, "." digits, or 0x and hex digits;
// the longest of them wins.
Match number_at(int first) {
  int length = 0;
  if (first != '.') {
    while (is_digit(match_byte(length))) ++length;
  }
  int decimal = length;
  if (match_byte(decimal) == '.') {
    int after = decimal + 1;
    while (is_digit(match_byte(after))) ++after;
    // ".": a period needs digits after it when none come before.
    if (decimal > 0 || after > decimal + 1) decimal = after;
  }
  int hex = 0;
  if (first == '0' && (match_byte(1) == 'x' || match_byte(1) == 'X')) {
    int end = 2;
    while (is_hex_digit(match_byte(end))) ++end;
    if (end > 2) hex = end;
  }
  if (hex > decimal) return text_token(hex, tok::HEXNUMBER);
  return text_token(decimal, tok::NUMBER);
}

Match word_at() {
  int length = 1;
  while (is_letter(match_byte(length)) || is_digit(match_byte(length))) ++length;
  return text_token(length, tok::NAME);  // keywords are picked out once the text is taken
}

// An operator that may be followed by "=" to form an assignment.
Match operator_at(int single_token, char assign_code) {
  if (match_byte(1) == '=') return code_token(2, tok::ASSIGNOP, assign_code);
  return text_token(1, single_token);
}

// A backslash, blanks and a newline join two lines in newline mode; any
// other backslash is an unknown character.
Match backslash_at(bool newline_mode) {
  if (newline_mode) {
    int length = 1;
    while (is_blank(match_byte(length))) ++length;
    if (match_byte(length) == '\n') return skip(length + 1, Effect::kLineEnd);
  }
  return skip(1, Effect::kUnknown);
}

// The longest match at the current position, taking the earliest rule on a
// tie; `first` is its first byte.
Match match_at(int first, bool regex_mode, bool newline_mode) {
  // The byte after the first is read only where a rule needs it, so a
  // one-byte token never waits for more input.
  auto second_is = [](int c) { return match_byte(1) == c; };
  switch (first) {
    case ' ':
    case '\t': {
      int length = 1;
      while (is_blank(match_byte(length))) ++length;
      return skip(length, Effect::kBlanks);
    }
    case '\n':
      if (newline_mode) return {1, tok::NEWLINE, Effect::kUnchanged};
      return skip(1, Effect::kLineEnd);
    case '\\':
      return backslash_at(newline_mode);
    case '/':
      if (second_is('=')) return code_token(2, tok::ASSIGNOP, DIV);
      return text_token(1, regex_mode ? tok::ERE : tok::DIVIDE);
    case ',':
      return text_token(1, tok::COMMA);
    case '\'':
    case '"':
      return text_token(1, tok::STRING);
    case '$':
      return text_token(1, tok::DOLLAR);
    case '+':
      if (second_is('+')) return text_token(2, tok::INCDEC);
      return operator_at(tok::PLUS, ADD);
    case '-':
      if (second_is('-')) return text_token(2, tok::INCDEC);
      return operator_at(tok::MINUS, SUB);
    case '*':
      return operator_at(tok::MULTIPLY, MUL);
    case '%':
      return operator_at(tok::MODULO, MOD);
    case '^':
      return operator_at(tok::BITXOR, kBitXorAssign);
    case '|':
      if (second_is('|')) return text_token(2, tok::OR);
      return operator_at(tok::BITOR, kBitOrAssign);
    case '&':
      if (second_is('&')) return text_token(2, tok::AND);
      return operator_at(tok::BITAND, kBitAndAssign);
    case '=':
      if (second_is('=')) return code_token(2, tok::RELOP, EQ);
      return code_token(1, tok::ASSIGNOP, COPY);
    case '>':
      if (second_is('=')) return code_token(2, tok::RELOP, GE);
      return code_token(1, redirect_allowed ? tok::REDIRECT : tok::RELOP, GT);
    case '<':
      if (second_is('=')) return code_token(2, tok::RELOP, LE);
      return code_token(1, tok::RELOP, LT);
    case '!':
      if (second_is('~')) return text_token(2, tok::NOMATCH);
      if (second_is('=')) return code_token(2, tok::RELOP, NE);
      return text_token(1, tok::NOT);
    case '~':
      return text_token(1, tok::MATCHOP);
    case ';':
      return text_token(1, tok::SEMICOLON);
    case '(':
      return text_token(1, tok::LPAREN);
    case ')':
      return text_token(1, tok::RPAREN);
    case '{':
      return text_token(1, tok::LBRACE);
    case '}':
      return text_token(1, tok::RBRACE);
    case '[':
      return text_token(1, tok::LBRACKET);
    case ']':
      return text_token(1, tok::RBRACKET);
    case '#':
      return skip(1, Effect::kComment);
    default:
      break;
  }
  if (is_digit(first) || first == '.') {
    Match number = number_at(first);
    if (number.length > 0) return number;
  }
  if (is_letter(first)) return word_at();
  return skip(1, Effect::kUnknown);
}

void report_unknown(char byte) {
  // Written piecewise so that a 0 byte comes out as itself.
  std::string_view format = kMsgUnknownCharacter;
  size_t mark = format.find("%c");
  std::fwrite(format.data(), 1, mark, stdout);
  std::fputc(byte, stdout);
  std::fputs(format.data() + mark + 2, stdout);
}

// The literal after its opening quote: every byte up to the same quote, or
// up to a newline (a warning; the newline is part of the literal but is
// neither kept nor counted), or up to the end of the text.
void read_string(char quote) {
  token_text.assign(1, quote);
  for (;;) {
    int c = read_character();
    if (c < 0 || c == quote) break;
    if (c == '\n') {
      std::fputs(kMsgNewlineInString, stdout);
      break;
    }
    token_text.push_back(static_cast<char>(c));
  }
  token_text.push_back(quote);
}

// The literal after its opening slash: every byte up to the next slash,
// newlines included and not counted; closed at the end of the text.
void read_regex() {
  token_text.assign(1, '/');
  for (;;) {
    int c = read_character();
    if (c < 0) break;
    token_text.push_back(static_cast<char>(c));
    if (c == '/') return;
  }
  token_text.push_back('/');
}

// A comment runs to the end of its line; the newline is left to be scanned,
// so that it is counted and, in newline mode, ends the statement.
void skip_comment() {
  for (;;) {
    int c = read_character();
    if (c < 0) return;
    if (c == '\n') {
      push_back();
      return;
    }
  }
}

int keyword_token(std::string_view word) {
  for (const Keyword& keyword : kKeywords) {
    if (keyword.word == word) return keyword.token;
  }
  return tok::NAME;
}

}  // namespace

int next_token() {
  for (;;) {
    bool regex_mode = regex_allowed != 0;
    bool newline_mode = !regex_mode && in_print != 0;
    begin_match();
    int first = match_byte(0);
    if (first < 0) {
      end_of_program_text();
      return 0;
    }
    Match match = match_at(first, regex_mode, newline_mode);
    std::string_view text = take_match(match.length);
    last_lexeme.assign(text);

    switch (match.token) {
      case 0:
        if (match.effect == Effect::kLineEnd) ++line_number;
        if (match.effect == Effect::kComment) skip_comment();
        if (match.effect == Effect::kUnknown) report_unknown(static_cast<char>(first));
        continue;
      case tok::NEWLINE:
        ++line_number;
        in_print = 0;
        break;
      case tok::STRING:
        read_string(static_cast<char>(first));
        last_lexeme = token_text;
        return tok::STRING;
      case tok::ERE:
        read_regex();
        last_lexeme = token_text;
        regex_allowed = 0;
        return tok::ERE;
      case tok::REDIRECT:
        redirect_allowed = 0;
        break;
      case tok::NAME:
        match.token = keyword_token(text);
        if (match.token == tok::BEGIN || match.token == tok::END) {
          match.effect = Effect::kUnchanged;
        }
        break;
      default:
        break;
    }

    if (match.effect == Effect::kText) {
      token_text.assign(text);
    } else if (match.effect == Effect::kCode) {
      if (token_text.empty())
        token_text.push_back(match.code);
      else
        token_text[0] = match.code;
    }
    return match.token;
  }
}

const char* lexeme() { return last_lexeme.c_str(); }

void reset_scanner() {
  reset_program_text();
  regex_allowed = 1;
  in_print = 0;
  redirect_allowed = 0;
  line_number = 1;
  token_text.clear();
  last_lexeme.clear();
}

}  // namespace quib
