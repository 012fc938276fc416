// Feeding program text to the parser without the real scanner: a small
// stand-in that follows the same lexical rules and modes for the texts the
// parser tests use, and ends the translation by throwing instead of
// starting the run.
#pragma once
#include <cstring>
#include <string>

#include "exec_fixture.h"
#include "parser/parser.h"
#include "scanner/scanner.h"
#include "scanner/tokens.h"

namespace quib::parser_test {

struct EndOfProgramText {};

class TokenFeeder {
 public:
  static TokenFeeder& instance() {
    static TokenFeeder feeder;
    return feeder;
  }
  void load(const std::string& text) {
    text_ = text;
    at_ = 0;
  }
  const char* lexeme() const { return lexeme_.c_str(); }

  int next() {
    for (;;) {
      if (at_ >= text_.size()) throw EndOfProgramText{};
      const size_t start = at_;
      const char c = text_[at_];
      const bool regex_mode = regex_allowed;
      const bool newline_mode = !regex_mode && in_print;
      if (c == ' ' || c == '\t') {
        ++at_;
        continue;
      }
      if (c == '\n') {
        ++at_;
        ++line_number;
        if (!newline_mode) continue;
        in_print = 0;
        lexeme_ = "\n";
        return tok::NEWLINE;
      }
      if (c == '\\' && newline_mode && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') {
        at_ += 2;
        ++line_number;
        continue;
      }
      if (c == '#') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        continue;
      }
      if (c == '/' && regex_mode && !starts_with("/=")) {
        ++at_;
        while (at_ < text_.size() && text_[at_] != '/') ++at_;
        if (at_ < text_.size()) ++at_;
        regex_allowed = 0;
        return with_text(start, tok::ERE);
      }
      if (c == '"' || c == '\'') {
        ++at_;
        while (at_ < text_.size() && text_[at_] != c && text_[at_] != '\n') ++at_;
        std::string literal = text_.substr(start, at_ - start) + c;
        if (at_ < text_.size() && text_[at_] == c) ++at_;
        lexeme_ = token_text = literal;
        return tok::STRING;
      }
      if (starts_with("0x") || starts_with("0X")) {
        size_t end = at_ + 2;
        while (end < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[end]))) ++end;
        if (end > at_ + 2) {
          at_ = end;
          return with_text(start, tok::HEXNUMBER);
        }
      }
      if (std::isdigit(static_cast<unsigned char>(c)) ||
          (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1))))) {
        while (std::isdigit(static_cast<unsigned char>(peek(0)))) ++at_;
        if (peek(0) == '.') {
          ++at_;
          while (std::isdigit(static_cast<unsigned char>(peek(0)))) ++at_;
        }
        return with_text(start, tok::NUMBER);
      }
      if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        while (std::isalnum(static_cast<unsigned char>(peek(0))) || peek(0) == '_') ++at_;
        return word(start);
      }
      if (int token = operator_token(start)) return token;
      ++at_;  // an unknown character is skipped
    }
  }

 private:
  char peek(size_t ahead) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
  bool starts_with(const char* s) const { return text_.compare(at_, std::strlen(s), s) == 0; }

  int with_text(size_t start, int token) {
    lexeme_ = token_text = text_.substr(start, at_ - start);
    return token;
  }
  int with_code(size_t start, int token, int code) {
    lexeme_ = text_.substr(start, at_ - start);
    if (token_text.empty()) token_text = " ";
    token_text[0] = static_cast<char>(code);
    return token;
  }

  int word(size_t start) {
    static const struct {
      const char* word;
      int token;
    } keywords[] = {
        {"for", tok::FOR},       {"while", tok::WHILE},       {"if", tok::IF},
        {"in", tok::IN},         {"else", tok::ELSE},         {"print", tok::PRINT},
        {"printf", tok::PRINTF}, {"break", tok::BREAK},       {"next", tok::NEXT},
        {"exit", tok::EXIT},     {"continue", tok::CONTINUE},
    };
    std::string w = text_.substr(start, at_ - start);
    if (w == "BEGIN" || w == "END") {
      lexeme_ = w;
      return w == "BEGIN" ? tok::BEGIN : tok::END;
    }
    for (const auto& k : keywords) {
      if (w == k.word) return with_text(start, k.token);
    }
    return with_text(start, tok::NAME);
  }

  int operator_token(size_t start) {
    static const struct {
      const char* text;
      int token;
      int code;  // the opcode carried in the first byte, or -1
    } operators[] = {
        {"+=", tok::ASSIGNOP, 6},  {"-=", tok::ASSIGNOP, 7},  {"*=", tok::ASSIGNOP, 9},
        {"/=", tok::ASSIGNOP, 8},  {"|=", tok::ASSIGNOP, 37}, {"&=", tok::ASSIGNOP, 36},
        {"^=", tok::ASSIGNOP, 38}, {"%=", tok::ASSIGNOP, 10}, {"==", tok::RELOP, 15},
        {"!=", tok::RELOP, 16},    {">=", tok::RELOP, 17},    {"<=", tok::RELOP, 18},
        {"!~", tok::NOMATCH, -1},  {"++", tok::INCDEC, -1},   {"--", tok::INCDEC, -1},
        {"||", tok::OR, -1},       {"&&", tok::AND, -1},      {"=", tok::ASSIGNOP, 21},
        {"<", tok::RELOP, 19},     {">", tok::RELOP, 20},     {"%", tok::MODULO, -1},
        {"^", tok::BITXOR, -1},    {"+", tok::PLUS, -1},      {"-", tok::MINUS, -1},
        {"*", tok::MULTIPLY, -1},  {"&", tok::BITAND, -1},    {"|", tok::BITOR, -1},
        {"/", tok::DIVIDE, -1},    {"~", tok::MATCHOP, -1},   {"!", tok::NOT, -1},
        {";", tok::SEMICOLON, -1}, {"(", tok::LPAREN, -1},    {")", tok::RPAREN, -1},
        {"{", tok::LBRACE, -1},    {"}", tok::RBRACE, -1},    {"[", tok::LBRACKET, -1},
        {"]", tok::RBRACKET, -1},  {",", tok::COMMA, -1},     {"$", tok::DOLLAR, -1},
    };
    for (const auto& op : operators) {
      if (!starts_with(op.text)) continue;
      at_ += std::strlen(op.text);
      if (op.token == tok::RELOP && op.code == 20 && redirect_allowed) {
        redirect_allowed = 0;
        return with_code(start, tok::REDIRECT, 20);
      }
      return op.code >= 0 ? with_code(start, op.token, op.code) : with_text(start, op.token);
    }
    return 0;
  }

  std::string text_;
  size_t at_ = 0;
  std::string lexeme_;
};

struct ParserFeed {
  /// Translates `text` up to its end, as the scanner would before the run.
  static void translate(const std::string& text) {
    set_token_source({[] { return TokenFeeder::instance().next(); },
                      [] { return TokenFeeder::instance().lexeme(); }});
    TokenFeeder::instance().load(text);
    try {
      parse_program();
    } catch (const EndOfProgramText&) {
    }
  }
};

/// A runtime as the driver leaves it before the parser starts.
class ParserTest : public exec_test::ExecTest {};

}  // namespace quib::parser_test

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace quib::parser_test {

/// What translating a text in a process of its own came to: the exit
/// status (kTranslated when the text was translated to its end), what it
/// wrote, and the lists it built.
struct Outcome {
  int status;
  std::string out, err, main, begin, end;
};
inline constexpr int kTranslated = 99;

using LabelNames = std::vector<std::pair<const char*, int>>;

/// A listing with a line "name n:" before each instruction that one of
/// `labels` marks (a label at the closing HALT comes before "HALT").
inline std::string annotated_listing(const Instruction* head, const LabelNames& labels) {
  std::string result;
  for (const Instruction* in = head; in; in = deref<Instruction>(in->next)) {
    for (const auto& [name, number] : labels) {
      if (find_label(name, number) == in)
        result += std::string(name) + " " + std::to_string(number) + ":\n";
    }
    std::string line = list_instructions(in);
    result += line.substr(0, line.find('\n') + 1);
    if (in->opcode == HALT) break;
  }
  return result;
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Translates `text` in a child process, so a test can compare several
/// translations that each start from the same fresh state, and see the
/// exit and the messages of one that fails. `labels` are marked in the
/// main list.
inline Outcome run_translation(const std::string& text, const LabelNames& labels = {}) {
  std::string base = ::testing::TempDir() + "quib_parser_" + std::to_string(::getpid()) + "_";
  std::string out = base + "out", err = base + "err", lists = base + "lists";
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    std::freopen(out.c_str(), "w", stdout);
    std::freopen(err.c_str(), "w", stderr);
    ParserFeed::translate(text);
    std::ofstream l(lists, std::ios::binary);
    l << annotated_listing(main_head, labels) << '\f'
      << (begin_head ? list_instructions(begin_head) : "") << '\f'
      << (end_head ? list_instructions(end_head) : "");
    l.close();
    std::fflush(nullptr);
    ::_exit(kTranslated);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err), "", "", ""};
  if (o.status == kTranslated) {
    std::string all = slurp(lists);
    size_t a = all.find('\f'), b = all.find('\f', a + 1);
    o.main = all.substr(0, a);
    o.begin = all.substr(a + 1, b - a - 1);
    o.end = all.substr(b + 1);
  }
  ::unlink(out.c_str());
  ::unlink(err.c_str());
  ::unlink(lists.c_str());
  return o;
}

}  // namespace quib::parser_test
