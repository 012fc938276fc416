#include "builtins/format.h"

#include <cstring>

#include "builtins/integer_bits.h"
#include "builtins/stream_write.h"
#include "platform/printf_limits.h"
#include "runtime/fast_paths.h"
#include "runtime/number_text.h"
#include "runtime/value.h"

namespace quib {
namespace {

// The letters that end a printf directive of the dialect.
bool ends_directive(char c) { return c != '\0' && std::strchr("dfegxXiEoGucs", c) != nullptr; }
// strchr also matches the NUL that ends its set, so a NUL is ruled out first; the other set tests
// here do the same.
bool is_flag(char c) { return c != '\0' && std::strchr("-+ #0'", c) != nullptr; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_length_letter(char c) { return c != '\0' && std::strchr("hlLjztq", c) != nullptr; }

// Extends the last segment when it is a literal ending at the pool's end, so adjacent pieces
// become one write: a, an escaped tab and b arrive in three calls but give one segment of length
// 3.
void add_literal(CompiledFormat& out, const char* bytes, size_t length) {
  if (length == 0) return;
  if (!out.segments.empty()) {
    FormatSegment& last = out.segments.back();
    if (last.type == FormatSegment::kLiteral && last.offset + last.length == out.pool.size()) {
      out.pool.append(bytes, length);
      last.length += static_cast<uint32_t>(length);
      return;
    }
  }
  uint32_t offset = static_cast<uint32_t>(out.pool.size());
  out.pool.append(bytes, length);
  out.segments.push_back(
      {FormatSegment::kLiteral, ArgKind::kString, -1, offset, static_cast<uint32_t>(length)});
}

// Knows a, A and F, which ends_directive does not stop at. In a printf format "%a d" is therefore
// cut as a whole: %a is the conversion and " d" follows as literal text.
bool kind_of_conversion(char c, ArgKind* kind) {
  switch (c) {
    case 'd':
    case 'i':
      *kind = ArgKind::kSigned;
      return true;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      *kind = ArgKind::kUnsigned;
      return true;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      *kind = ArgKind::kDouble;
      return true;
    case 'c':
      *kind = ArgKind::kChar;
      return true;
    case 's':
      *kind = ArgKind::kString;
      return true;
    default:
      return false;
  }
}

// Stores the checked directive "%" flags width [.precision] letter, and for
// %c the same directive with the letter s, used when the text is empty so
// that no NUL byte is written.
void add_conversion(CompiledFormat& out, ArgKind kind, int argument, const char* flags,
                    size_t flags_length, const char* width, size_t width_length,
                    const char* precision, size_t precision_length, bool has_precision,
                    char letter) {
  // Each copy ends in its own NUL so that it can be passed to fprintf directly. "%-5c" is stored
  // as "%-5c", NUL, "%-5s", NUL.
  uint32_t offset = static_cast<uint32_t>(out.pool.size());
  for (int copy = 0; copy < (kind == ArgKind::kChar ? 2 : 1); ++copy) {
    out.pool.push_back('%');
    out.pool.append(flags, flags_length);
    out.pool.append(width, width_length);
    if (has_precision) {
      out.pool.push_back('.');
      out.pool.append(precision, precision_length);
    }
    out.pool.push_back(copy == 0 ? letter : 's');
    out.pool.push_back('\0');
  }
  // Counts one copy without its NUL, 4 for "%-5c", so the %s twin begins at offset + length + 1.
  // write_format relies on this.
  uint32_t length = static_cast<uint32_t>(2 + flags_length + width_length +
                                          (has_precision ? 1 + precision_length : 0));
  out.segments.push_back(
      {FormatSegment::kConversion, kind, static_cast<int16_t>(argument), offset, length});
}

// Translates `length` bytes of C-syntax format text; the first conversion
// that consumes an argument takes `argument`, any later one none.
void compile_c_text(const char* text, size_t length, int argument, CompiledFormat& out) {
  // The text may be a slice of a longer format, with no NUL at its end, so every scan below checks
  // i against length.
  size_t i = 0;
  while (i < length) {
    if (text[i] != '%') {
      size_t start = i;
      while (i < length && text[i] != '%') ++i;
      add_literal(out, text + start, i - start);
      continue;
    }
    // Keeps the position of the "%", so that a directive that is cut short or unknown can be
    // copied out from its beginning.
    size_t start = i++;
    const char* flags = text + i;
    while (i < length && is_flag(text[i])) ++i;
    size_t flags_length = static_cast<size_t>(text + i - flags);
    // A "*" would make C read a further int argument: it is dropped.
    if (i < length && text[i] == '*') ++i;
    // Digits after a dropped star still count as the width: "%*5d" becomes "%5d".
    const char* width = text + i;
    while (i < length && is_digit(text[i])) ++i;
    size_t width_length = static_cast<size_t>(text + i - width);
    bool has_precision = false;
    const char* precision = text + i;
    size_t precision_length = 0;
    if (i < length && text[i] == '.') {
      ++i;
      if (i < length && text[i] == '*') {
        ++i;  // ".*": dropped with its period, leaving the default precision
        precision = text + i;
      } else {
        // A period without digits is kept as it is, since C reads "%.f" as precision 0 and not as
        // the default 6.
        has_precision = true;
        precision = text + i;
        while (i < length && is_digit(text[i])) ++i;
        precision_length = static_cast<size_t>(text + i - precision);
      }
    }
    // Length letters would change the size C reads: our arguments have one
    // size per conversion, so they are dropped.
    while (i < length && is_length_letter(text[i])) ++i;
    if (i >= length) {  // a directive cut short: written as it stands
      add_literal(out, text + start, length - start);
      break;
    }
    char letter = text[i++];
    ArgKind kind;
    if (letter == '%') {
      // Flags and width before the second percent sign are dropped: "%5%" writes a single "%".
      add_literal(out, "%", 1);
    } else if (letter == 'n') {
      // %n would store through a pointer argument; it writes nothing.
    } else if (kind_of_conversion(letter, &kind)) {
      add_conversion(out, kind, argument, flags, flags_length, width, width_length, precision,
                     precision_length, has_precision, letter);
      argument = -1;
    } else {
      add_literal(out, text + start, i - start);
    }
  }
}

// Cache slots are compiled into again, so old segments and pool bytes must go; source keeps the
// text that later lookups compare.
void start_compiling(const char* text, CompiledFormat& out) {
  out.source.assign(text);
  out.pool.clear();
  out.segments.clear();
}

// Any other character stands for itself, so an escaped backslash, quote or percent sign becomes a
// literal, and that percent sign starts no directive.
char escaped_character(char c) {
  switch (c) {
    case 't':
      return '\t';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 'f':
      return '\f';
    default:
      return c;
  }
}

}  // namespace

void compile_c_format(const char* text, CompiledFormat& out) {
  start_compiling(text, out);
  compile_c_text(text, std::strlen(text), 0, out);
}

void compile_printf_format(const char* text, CompiledFormat& out) {
  start_compiling(text, out);
  int argument = 0;
  size_t i = 0;
  while (text[i] != '\0') {
    if (text[i] == '\\') {
      // A backslash that ends the format is written as itself.
      if (text[i + 1] == '\0') {
        add_literal(out, "\\", 1);
        break;
      }
      char c = escaped_character(text[i + 1]);
      add_literal(out, &c, 1);
      i += 2;
    } else if (text[i] == '%') {
      size_t end = i + 1;
      while (text[end] != '\0' && !ends_directive(text[end])) ++end;
      if (text[end] == '\0') {
        out.segments.push_back({FormatSegment::kBadFormat, ArgKind::kString, -1, 0, 0});
        return;
      }
      // The index advances once per cut, not per conversion. "%% %d" is a single cut, because "%"
      // does not end a directive, and its %d takes argument 0 if it comes first.
      compile_c_text(text + i, end + 1 - i, argument++, out);
      i = end + 1;
    } else {
      size_t start = i;
      while (text[i] != '\0' && text[i] != '\\' && text[i] != '%') ++i;
      add_literal(out, text + start, i - start);
    }
  }
}

namespace {

// The directives most formats hold (%d, %s, %f with a width, a precision,
// and the flags - and 0) are written here, byte for byte as printf writes
// them, without a round trip through the C library; any other directive
// returns false and goes to it.
struct SimpleDirective {
  bool left = false;
  bool zeros = false;
  int width = 0;
  // -1 means no precision was given, which must stay distinct from the 0 of "%.f".
  int precision = -1;
  char letter = 0;
};

// Expects a rebuilt directive: "%" first, NUL-terminated. An unsupported flag such as + stops the
// scan early, lands in letter with more text behind it, and so gives false.
bool parse_simple(const char* directive, SimpleDirective* out) {
  const char* p = directive + 1;
  for (; *p == '-' || *p == '0'; ++p) (*p == '-' ? out->left : out->zeros) = true;
  for (int digits = 0; is_digit(*p); ++p) {
    // Three digits limit the width to 999, which the fixed buffer in write_padded depends on.
    if (++digits > 3) return false;
    out->width = out->width * 10 + (*p - '0');
  }
  if (*p == '.') {
    out->precision = 0;
    for (int digits = 0; is_digit(*++p);) {
      if (++digits > 1) return false;
      out->precision = *p - '0';
    }
  }
  out->letter = *p;
  if (p[1] != '\0') return false;
  switch (out->letter) {
    case 'd':
    case 'i':
      // A precision on %d asks for a minimum number of digits, which write_padded does not handle,
      // so it goes to the C library.
      return out->precision < 0;
    case 's':
      return !out->zeros;
    case 'f':
      return true;
    default:
      return false;
  }
}

void write_padded(std::FILE* stream, const SimpleDirective& d, const char* body, size_t length,
                  bool numeric) {
  size_t pad = d.width > 0 && static_cast<size_t>(d.width) > length ? d.width - length : 0;
  // Holds the larger of width and length: the width is at most 999 and write_simple passes at most
  // 1000 bytes of text. Raising either limit means enlarging this buffer.
  char buffer[1100];
  size_t n = 0;
  // Tested before zeros because in C the - flag overrides 0. In the zero branch below, -12 in
  // width 6 becomes "-00012".
  if (d.left) {
    std::memcpy(buffer, body, length);
    n = length;
    std::memset(buffer + n, ' ', pad);
    n += pad;
  } else if (d.zeros && numeric) {
    // Zeros go after the sign.
    size_t sign = length > 0 && body[0] == '-' ? 1 : 0;
    std::memcpy(buffer, body, sign);
    std::memset(buffer + sign, '0', pad);
    std::memcpy(buffer + sign + pad, body + sign, length - sign);
    n = length + pad;
  } else {
    std::memset(buffer, ' ', pad);
    std::memcpy(buffer + pad, body, length);
    n = length + pad;
  }
  write_bytes(stream, buffer, n);
}

// "%d" of a 16-bit value: an optional minus sign and the digits.
size_t decimal_text(int value, char* out) {
  char digits[8];
  int count = 0;
  // Negating as unsigned avoids signed overflow, and -32768 gives 32768. The digits come out
  // lowest first and are reversed below; the do loop makes 0 yield one digit.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (count) out[length++] = digits[--count];
  return length;
}

bool write_simple(std::FILE* stream, const char* directive, ArgKind kind, const Value* arg) {
  if (!kFastPaths) return false;  // every directive goes to the C library
  SimpleDirective d;
  if (!parse_simple(directive, &d)) return false;
  char body[64];
  switch (kind) {
    case ArgKind::kSigned: {
      if (d.letter != 'd' && d.letter != 'i') return false;
      const int value = arg ? static_cast<int>(to_int16(arg->number)) : 0;
      write_padded(stream, d, body, decimal_text(value, body), true);
      return true;
    }
    case ArgKind::kDouble: {
      if (d.letter != 'f') return false;
      size_t n = format_fixed(arg ? arg->number : 0.0f, d.precision < 0 ? 6 : d.precision, body);
      if (n == 0) return false;  // infinities and NaNs
      write_padded(stream, d, body, n, true);
      return true;
    }
    case ArgKind::kString: {
      if (d.letter != 's') return false;
      const char* text = arg ? text_of(arg) : "";
      size_t length = std::strlen(text);
      if (d.precision >= 0 && static_cast<size_t>(d.precision) < length) length = d.precision;
      if (length > 1000) return false;
      write_padded(stream, d, text, length, false);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool write_format(std::FILE* stream, const CompiledFormat& format, const Value* const* args,
                  int count) {
  const char* pool = format.pool.data();
  for (const FormatSegment& segment : format.segments) {
    if (segment.type == FormatSegment::kLiteral) {
      write_bytes(stream, pool + segment.offset, segment.length);
      continue;
    }
    if (segment.type == FormatSegment::kBadFormat) return false;
    const Value* arg =
        segment.argument >= 0 && segment.argument < count ? args[segment.argument] : nullptr;
    const char* directive = pool + segment.offset;
    if (write_simple(stream, directive, segment.kind, arg)) continue;
    const bool integer = segment.kind == ArgKind::kSigned || segment.kind == ArgKind::kUnsigned;
    if (!c_library_can_produce(directive, integer)) output_failed(stream);
    // fprintf fails without the stream's error flag when it cannot produce
    // the directive at all (a width beyond INT_MAX): a write error as well.
    int written = 0;
    switch (segment.kind) {
      case ArgKind::kSigned:
        written =
            std::fprintf(stream, directive, arg ? static_cast<int>(to_int16(arg->number)) : 0);
        break;
      case ArgKind::kUnsigned:
        written = std::fprintf(stream, directive,
                               arg ? static_cast<unsigned>(low_16_bits(arg->number)) : 0u);
        break;
      case ArgKind::kDouble:
        written = std::fprintf(stream, directive, arg ? static_cast<double>(arg->number) : 0.0);
        break;
      case ArgKind::kChar: {
        int c = arg ? static_cast<unsigned char>(text_of(arg)[0]) : 0;
        if (c != 0) {
          written = std::fprintf(stream, directive, c);
        } else {
          written = std::fprintf(stream, directive + segment.length + 1, "");
        }
        break;
      }
      case ArgKind::kString: {
        const char* text = arg ? text_of(arg) : "";
        if (kFastPaths && segment.length == 2) {
          write_bytes(stream, text, std::strlen(text));  // plain %s, the common case
        } else {
          written = std::fprintf(stream, directive, text);
        }
        break;
      }
    }
    if (written < 0) output_failed(stream);
  }
  return true;
}

const CompiledFormat& cached_printf_format(const char* text) {
  // A program has few printf formats; each statement's format text rarely
  // changes, so a handful of entries serve a whole run.
  static CompiledFormat entries[8];
  // Needed because an unused entry has an empty source, which would otherwise match an empty
  // format text.
  static bool filled[8];
  static int last_hit = 0;
  static int next_victim = 0;
  if (filled[last_hit] && entries[last_hit].source == text) return entries[last_hit];
  for (int i = 0; i < 8; ++i) {
    if (filled[i] && entries[i].source == text) {
      last_hit = i;
      return entries[i];
    }
  }
  // Slots are replaced in rotation, whatever their use, so a returned reference holds its format
  // until the eighth later miss overwrites the slot.
  int slot = next_victim;
  next_victim = (next_victim + 1) % 8;
  compile_printf_format(text, entries[slot]);
  filled[slot] = true;
  last_hit = slot;
  return entries[slot];
}

}  // namespace quib
