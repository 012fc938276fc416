// What the C library's printf can produce for one directive of a printf
// format ("%", flags, width, precision, conversion letter; no "*" and no
// length letter).
//
// glibc produces every directive or reports that it cannot (a width beyond
// INT_MAX). The printf of mingw-w64 that the Windows editions use ignores
// a width or precision beyond INT_MAX instead, and builds an integer
// conversion in a stack buffer of the width's or the precision's size,
// which ends the process with a stack overflow beyond the 2 MB stack.
#pragma once
#include <cstdint>

namespace quib {

/// Whether printf can produce `directive` for its argument (`integer`: one
/// of d i o u x X). Where it cannot, the directive is a write error.
inline bool c_library_can_produce(const char* directive, bool integer) {
#if defined(_WIN32)
  constexpr uint64_t kMaxAny = INT32_MAX;
  // Well inside the stack, with the room the interpreter itself needs.
  constexpr uint64_t kMaxInteger = 1u << 20;
  const uint64_t limit = integer ? kMaxInteger : kMaxAny;
  const char* p = directive + 1;
  while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
  for (int part = 0; part < 2; ++part) {
    uint64_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      n = n * 10 + static_cast<uint64_t>(*p - '0');
      if (n > limit) return false;
    }
    if (*p != '.') break;
    ++p;
  }
  return true;
#else
  (void)directive;
  (void)integer;
  return true;
#endif
}

}  // namespace quib
