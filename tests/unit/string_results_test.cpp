// The parts of substr and index that the fused steps share with the
// built-ins: the search of a text in the record buffer against strstr's
// answer, and the start and count conversion against to_int16.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "builtins/integer_bits.h"
#include "builtins/string_results.h"

using namespace quib;

namespace {

TEST(StringResults, SearchInPaddedTextFindsWhatStrstrFinds) {
  // A text at every offset of a buffer with 15 bytes after its
  // terminator, those bytes holding the needle's own letters, so that a
  // start past the text's end would be seen if it were taken.
  std::mt19937 rng(7);
  const char letters[] = "abr";
  char buffer[128];
  int found = 0;
  for (int round = 0; round < 20000; ++round) {
    const size_t length = rng() % 40;
    const size_t offset = rng() % 16;
    for (char& c : buffer) c = letters[rng() % 3];
    char* text = buffer + offset;
    for (size_t i = 0; i < length; ++i) text[i] = letters[rng() % 3];
    text[length] = '\0';
    char needle[6];
    const size_t needle_length = rng() % 5;
    for (size_t i = 0; i < needle_length; ++i) needle[i] = letters[rng() % 3];
    needle[needle_length] = '\0';
    const uint32_t expected = index_position(text, needle);
    ASSERT_EQ(index_position_padded(text, length, needle), expected)
        << "text \"" << text << "\" needle \"" << needle << "\"";
    if (expected) ++found;
  }
  EXPECT_GT(found, 1000);
}

TEST(StringResults, StartsAndCountsConvertAsToInt16) {
  const float two31 = 2147483648.0f;
  const float cases[] = {0.0f,
                         -0.0f,
                         0.5f,
                         -0.5f,
                         1.9f,
                         -1.9f,
                         3.0f,
                         32767.5f,
                         32768.0f,
                         -32769.0f,
                         65535.0f,
                         65536.0f,
                         70000.0f,
                         -70000.0f,
                         two31 - 128.0f,
                         two31,
                         -two31,
                         -two31 - 256.0f,
                         1e10f,
                         -1e10f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::nanf("")};
  for (float x : cases) EXPECT_EQ(start_or_count(x), to_int16(x)) << x;
}

}  // namespace
