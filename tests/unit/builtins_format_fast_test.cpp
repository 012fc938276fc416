// The directives printf writes without the C library must come out byte for
// byte as the C library writes them.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <process.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

#include "builtins/format.h"
#include "builtins/integer_bits.h"
#include "platform/temp_file.h"
#include "runtime/runtime.h"
#include "runtime/value.h"

using namespace quib;

namespace {

// Compiles the directive and lets write_format print the single argument to a stream, then returns
// exactly the bytes that ftell counted, so padding and stray characters show up in the comparison.
std::string through_printf(const char* directive, const Value* arg) {
  CompiledFormat format;
  compile_printf_format(directive, format);
  const Value* args[] = {arg};
#if defined(_WIN32)
  // No fmemopen: one binary temporary file, rewound for every directive,
  // private to this process (tmpfile can collide between processes started
  // at once) and gone when it is closed.
  static std::FILE* stream = [] {
    const std::string name =
        ::testing::TempDir() + "quib-format-" + std::to_string(_getpid()) + ".bin";
    const int fd = create_private_file(name.c_str());
    release_file_name(name.c_str());
    return fd < 0 ? nullptr : _fdopen(fd, "w+b");
  }();
  EXPECT_NE(stream, nullptr);
  if (!stream) return "";
  std::rewind(stream);
  write_format(stream, format, args, 1);
  long n = std::ftell(stream);
  // A stream open for update needs a repositioning call between writing and reading. Bytes of a
  // longer earlier result may remain past n, so only n are read back.
  std::rewind(stream);
  char buffer[4096];
  size_t got = std::fread(buffer, 1, static_cast<size_t>(n), stream);
  return std::string(buffer, got);
#else
  char buffer[4096];
  std::FILE* stream = fmemopen(buffer, sizeof buffer, "w");
  write_format(stream, format, args, 1);
  long n = std::ftell(stream);
  // Closing flushes the stream into buffer, so the string is built only afterwards.
  std::fclose(stream);
  return std::string(buffer, static_cast<size_t>(n));
#endif
}

// T must be the type the directive reads from the variable arguments: int for %d, double for %f,
// const char* for %s.
template <class T>
std::string reference(const char* directive, T arg) {
  char buffer[4096];
  int n = std::snprintf(buffer, sizeof buffer, directive, arg);
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

TEST(FastDirectives, NumbersAndTextsMatchTheCLibrary) {
  init_runtime(30720);
  const char* integer_directives[] = {"%d", "%5d", "%-5d", "%05d", "%-05d", "%0d", "%i", "%12d"};
  // In "%-0f" the minus overrides the zero. "%010.9f" pads only infinities, since a finite number
  // with nine decimals already takes 11 characters.
  const char* float_directives[] = {"%f",     "%.0f",    "%.2f", "%8.2f",  "%-8.2f",
                                    "%08.2f", "%010.9f", "%.9f", "%20.1f", "%-0f"};
  const char* text_directives[] = {"%s", "%5s", "%-5s", "%.2s", "%8.3s", "%-8.3s", "%.0s"};
  Value* v = new_value();
  uint32_t seed = 99;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    float x;
    if (i % 3 == 0) {
      uint32_t bits = seed;
      std::memcpy(&x, &bits, sizeof x);
      // Skips NaN, the one value unequal to itself; infinities stay in.
      if (!(x == x)) continue;
    } else if (i % 3 == 1) {
      // Multiples of 1/128 from -781.25 to 781.25 are exact in binary, so real rounding ties
      // occur, such as 0.125 under "%.2f". The cast to signed comes before the subtraction, which
      // would otherwise wrap.
      x = static_cast<float>(static_cast<int32_t>(seed % 200001) - 100000) / 128.0f;
    } else {
      x = static_cast<float>(static_cast<int32_t>(seed % 2000001) - 1000000) / 1000.0f;
    }
    set_number(v, x);
    for (const char* d : integer_directives) {
      // Narrowing first also avoids casting a huge float straight to int, which is undefined.
      ASSERT_EQ(through_printf(d, v), reference(d, static_cast<int>(to_int16(x)))) << d << " " << x;
    }
    for (const char* d : float_directives) {
      ASSERT_EQ(through_printf(d, v), reference(d, static_cast<double>(x))) << d << " " << x;
    }
  }
  for (const char* text : {"", "a", "abc", "hello world", "tab\there"}) {
    store_text(v, text);
    for (const char* d : text_directives) {
      // For example, "%8.3s" with "hello world" gives five spaces and "hel".
      ASSERT_EQ(through_printf(d, v), reference(d, text)) << d << " " << text;
    }
  }
}
