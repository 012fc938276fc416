// Checked formatted output: the formats of printf and OFMT, translated once
// into a list of segments (literal bytes and conversions) and then written
// with the arguments. A format can come from the data, so no conversion
// reaches the C library unless it is one that consumes exactly the single
// argument we pass, of the type we pass: %n is dropped, a "*" width or
// precision is dropped, a length letter (h l L j z t q) is dropped, and any
// other conversion is written as text. What is left prints exactly as C's
// printf prints it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/layout.h"

namespace quib {

/// How a conversion reads its argument.
enum class ArgKind : uint8_t {
  kSigned,    // d i: the number's low 16 bits, signed
  kUnsigned,  // o u x X: the number's low 16 bits, unsigned
  kDouble,    // e E f F g G a A: the number widened to double
  kChar,      // c: the first character of the text
  kString,    // s: the text
};

struct FormatSegment {
  enum Type : uint8_t { kLiteral, kConversion, kBadFormat } type;
  ArgKind kind;
  int16_t argument;  // index into the argument list; -1: no argument
  uint32_t offset;   // literal bytes, or the NUL-terminated checked directive, in `pool`
  uint32_t length;
};

/// A format translated into segments, with the text it came from.
struct CompiledFormat {
  std::string source;
  std::string pool;
  std::vector<FormatSegment> segments;
};

/// Translates a format in C's syntax (%% is a percent sign, no escapes)
/// whose first conversion takes argument 0: the form OFMT is used in.
void compile_c_format(const char* text, CompiledFormat& out);
/// Translates a printf format of the dialect: backslash escapes, and
/// directives cut from "%" to the next conversion letter, the k-th taking
/// argument k. A format that ends inside a directive ends with kBadFormat.
void compile_printf_format(const char* text, CompiledFormat& out);

/// Writes the segments to `stream`. A conversion whose argument index is
/// -1 or beyond `count` formats the empty text or 0. Returns false when it
/// stopped at a kBadFormat segment (everything before it is written). A
/// stream that cannot take the output ends the run with AWKRUN80E.
bool write_format(std::FILE* stream, const CompiledFormat& format, const Value* const* args,
                  int count);

/// The compiled form of `text`, from a small cache of recent printf
/// formats (the text is compared, so a changed format is recompiled).
const CompiledFormat& cached_printf_format(const char* text);

}  // namespace quib
