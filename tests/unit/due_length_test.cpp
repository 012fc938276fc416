// keeps_due_length, the fused steps' test of whether a result's "%f" text
// keeps the length of the due text it replaces, against the test
// set_number makes (keeps_fixed6_length) and against the text itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "exec/due_number_steps.h"
#include "runtime/number_text.h"

using namespace quib;

namespace {

float from_bits(uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// Numbers at the edges where a text gains or loses a digit (10^d, 10^d - 1
// and the floats next to them, both signs), zeros of both signs, the
// values that are no numbers, and a spread of others.
std::vector<float> edge_numbers() {
  std::vector<float> xs = {0.0f,  -0.0f,  0.5f,     -0.5f,     0.9999995f, 9.9999995f,
                           1e30f, -1e30f, INFINITY, -INFINITY, NAN,        -NAN};
  double power = 1;
  for (int d = 0; d <= 17; ++d, power *= 10) {
    for (const double edge : {power, power - 1}) {
      const auto f = static_cast<float>(edge);
      for (const float y : {std::nextafter(f, 0.0f), f, std::nextafter(f, INFINITY)}) {
        xs.push_back(y);
        xs.push_back(-y);
      }
    }
  }
  return xs;
}

TEST(DueLength, AgreesWithSetNumbersTest) {
  std::vector<float> xs = edge_numbers();
  std::mt19937 random(7);
  for (int k = 0; k < 20000; ++k) xs.push_back(from_bits(static_cast<uint32_t>(random())));
  for (int k = 0; k < 20000; ++k)
    xs.push_back(static_cast<float>(static_cast<int32_t>(random() % 2000001) - 1000000) / 8);
  const std::vector<float> was = edge_numbers();
  for (const float w : was) {
    for (size_t length = 8; length <= 23; ++length) {
      for (const float x : xs) {
        ASSERT_EQ(keeps_due_length(w, length, x), keeps_fixed6_length(w, length, x))
            << "was " << w << " (" << length << " bytes), x " << x;
      }
    }
  }
}

// Where it says the length is kept, the text has that length.
TEST(DueLength, KeptLengthsAreTheTextsLengths) {
  const std::vector<float> xs = edge_numbers();
  char text[64];
  for (const float w : xs) {
    if (!std::isfinite(w) || std::fabs(w) > 1e16f) continue;
    const size_t length = format_fixed6(w, text);
    for (const float x : xs) {
      if (keeps_due_length(w, length, x)) {
        EXPECT_EQ(format_fixed6(x, text), length) << w << " " << x;
      }
    }
  }
}

}  // namespace
