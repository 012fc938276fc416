// The literal run that opens a compiled form.
#include "regex/literal_search.h"

namespace quib {

namespace {

using Byte = unsigned char;

inline Byte byte_at(const char* p) { return static_cast<Byte>(*p); }

}  // namespace

size_t literal_run(const char* p, char* out, size_t capacity, const char** rest) {
  size_t n = 0;
  while (n + 1 < capacity) {
    const Byte b = byte_at(p);
    Byte literal;
    const char* next;
    if (is_plain_literal(b)) {
      literal = b;
      next = p + 1;
    } else if ((b & ~kClosureMark) == kEscapedByte && p[1]) {
      literal = byte_at(p + 1);
      next = p + 2;
    } else {
      break;
    }
    // An operator after the element repeats it (with the closure mark) or is
    // passed over (without): either way the run of single literals ends.
    if (literal_detail::is_operator_code(byte_at(next))) break;
    out[n++] = static_cast<char>(literal);
    p = next;
  }
  out[n] = '\0';
  *rest = p;
  return n;
}

}  // namespace quib
