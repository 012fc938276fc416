// compile_regex: one left-to-right pass over the pattern, no recursion.
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/exit.h"
#include "regex/regex.h"
#include "runtime/heap.h"
#include "runtime/limits.h"

namespace quib {

namespace {

// The block in the data heap that holds the latest compiled form; every
// caller copies it before the next compilation. A block of an earlier heap
// (the generation differs) is forgotten, not resized.
Ref result_block = 0;
uint32_t result_heap = 0;

constexpr size_t kNone = static_cast<size_t>(-1);

bool is_operator_char(char c) { return c == '*' || c == '+' || c == '?'; }

uint8_t operator_code(char c) { return c == '*' ? kStar : c == '+' ? kPlus : kQuestion; }

// Two operators in a row act as one: the same one twice is that operator,
// any mix of two (a+?, a?+, a*+ ...) repeats the element any number of times.
uint8_t combine_operators(uint8_t first, uint8_t second) { return first == second ? first : kStar; }

// A literal byte that the matcher would read as a code: 1 to 10, and the
// bytes whose low seven bits are an anchor, a bracket or "any".
bool reads_as_code(uint8_t b) {
  const uint8_t kind = b & static_cast<uint8_t>(~kClosureMark);
  if (b < kClosureMark) return b >= kStartAnchor && b <= kPlus;
  return kind == kStartAnchor || kind == kEndAnchor || kind == kBracketOpen ||
         kind == kAnyCharacter;
}

// Inside brackets only the close, the range and the negation are codes.
bool reads_as_code_inside(uint8_t b) {
  return b == kBracketClose || b == kRangeItem || b == kNegationItem;
}

class Compiler {
 public:
  explicit Compiler(std::string& out) : out_(out) { out_.clear(); }

  // False when the pattern ends inside a bracket expression.
  bool run(const char* pattern) {
    const char* p = pattern;
    while (*p) {
      char c = *p++;
      if (c == '^') {
        append_code(kStartAnchor);
      } else if (c == '$') {
        append_code(kEndAnchor);
      } else if (c == '.') {
        begin_element();
        out_.push_back(static_cast<char>(kAnyCharacter));
      } else if (is_operator_char(c)) {
        append_operator(c);
      } else if (c == '\\') {
        // A backslash at the very end has nothing to escape: it stands for itself.
        if (*p == '\0') {
          append_literal('\\');
        } else {
          append_literal(escaped(*p++));
        }
      } else if (c == '[') {
        p = append_bracket(p);
        if (!p) return false;
      } else {
        append_literal(static_cast<uint8_t>(c));
      }
    }
    return true;
  }

 private:
  static uint8_t escaped(char c) {
    switch (c) {
      case 't':
        return '\t';
      case 'n':
        return '\n';
      case 'f':
        return '\f';
      case 'r':
        return '\r';
      default:
        return static_cast<uint8_t>(c);
    }
  }

  // An anchor: no element that an operator could repeat.
  void append_code(uint8_t code) {
    element_ = kNone;
    operator_ = kNone;
    out_.push_back(static_cast<char>(code));
  }

  void begin_element() {
    element_ = out_.size();
    operator_ = kNone;
  }

  // A literal is its own byte, or a bracket expression of that one member
  // where the byte would read as a code.
  void append_literal(uint8_t b) {
    begin_element();
    if (reads_as_code(b)) {
      append_one_member_bracket(b);
    } else {
      out_.push_back(static_cast<char>(b));
    }
  }

  void append_one_member_bracket(uint8_t b) {
    out_.push_back(static_cast<char>(kBracketOpen));
    append_member(b);
    out_.push_back(static_cast<char>(kBracketClose));
  }

  // A member that would read as a code is the range from it to itself.
  void append_member(uint8_t b) {
    if (reads_as_code_inside(b)) {
      out_.push_back(static_cast<char>(kRangeItem));
      out_.push_back(static_cast<char>(b));
    }
    out_.push_back(static_cast<char>(b));
  }

  void append_operator(char c) {
    uint8_t code = operator_code(c);
    if (operator_ != kNone) {
      out_[operator_] = static_cast<char>(combine_operators(out_[operator_], code));
      return;
    }
    // With nothing to repeat (first in the pattern, after an anchor) the
    // operator character is an ordinary literal.
    if (element_ == kNone) {
      append_literal(static_cast<uint8_t>(c));
      return;
    }
    // A byte of 128 or more followed by an operator would read as the
    // element of its low seven bits: under an operator such a literal
    // becomes a bracket expression of that one member.
    const uint8_t first = static_cast<uint8_t>(out_[element_]);
    if (first >= kClosureMark && element_ + 1 == out_.size()) {
      out_.pop_back();
      append_one_member_bracket(first);
    }
    out_[element_] = static_cast<char>(out_[element_] | kClosureMark);
    element_ = kNone;
    operator_ = out_.size();
    out_.push_back(static_cast<char>(code));
  }

  // `p` is just after the "["; returns the position after the closing "]",
  // or null (after the report) when the pattern ends first.
  const char* append_bracket(const char* p) {
    begin_element();
    out_.push_back(static_cast<char>(kBracketOpen));
    if (*p == ']') {
      out_.push_back(static_cast<char>(kBracketClose));
      return p + 1;
    }
    while (*p != ']') {
      if (*p == '\0') return unterminated();
      if (*p == '\\') {
        if (p[1] == '\0') return unterminated();
        append_member(static_cast<uint8_t>(p[1]));
        p += 2;
      } else if (p[1] == '-') {
        if (p[2] == '\0') return unterminated();
        out_.push_back(static_cast<char>(kRangeItem));
        out_.push_back(p[0]);
        out_.push_back(p[2]);
        p += 3;
      } else if (*p == '^') {
        out_.push_back(static_cast<char>(kNegationItem));
        ++p;
      } else {
        append_member(static_cast<uint8_t>(*p));
        ++p;
      }
    }
    out_.push_back(static_cast<char>(kBracketClose));
    return p + 1;
  }

  static const char* unterminated() {
    std::fputs(kMsgUnmatchedBracket, stderr);
    return nullptr;
  }

  std::string& out_;
  size_t element_ = kNone;   // first byte of the element an operator would repeat
  size_t operator_ = kNone;  // the operator byte just appended, if the last thing was one
};

}  // namespace

const char* compile_regex(const char* pattern) {
  // Reused between calls so that compiling allocates nothing once warm.
  static std::string work;
  Compiler compiler(work);
  if (!compiler.run(pattern)) return nullptr;

  size_t size = work.size() + 1;
  if (result_heap != heap_generation) {
    result_block = 0;
    result_heap = heap_generation;
  }
  if (!result_block) {
    result_block = heap_alloc_text(size);
    if (!result_block) fatal_error(kMsgFirstRegexBlock);
  } else {
    Ref resized = heap_resize_text(result_block, size);
    if (!resized) fatal_error(kMsgOutOfMemory);
    result_block = resized;
  }
  char* block = text_at(result_block);
  std::memcpy(block, work.c_str(), size);
  return block;
}

}  // namespace quib
