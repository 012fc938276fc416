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
#include "runtime/heap.h"
#include "runtime/limits.h"
#include "runtime/number_text.h"
#include "runtime/value.h"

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

namespace {

// The held 1's fit and the count's, tested as one, on blocks of every
// capacity from the smallest to past the 64 bytes a text may leave unused.
TEST(DueLength, OneCompareFitsAsBothFits) {
  ASSERT_TRUE(heap_create(kMaxHeapRequest));
  for (size_t asked = 1; asked <= 120; ++asked) {
    const Ref block = heap_alloc_text(asked);
    ASSERT_NE(block, 0);
    for (size_t length = 8; length <= 23; ++length) {
      EXPECT_EQ(fits_8_and_in_place(block, length),
                fits_in_place(block, 8) && fits_in_place(block, length))
          << "capacity " << heap_text_capacity(block) << ", length " << length;
    }
  }
  heap_release();
}

// The three VALUEs' marks tested as one: each must hold a due number, and
// the first the text of 8 bytes.
TEST(DueLength, ThreeDueNumbersTestedAsOne) {
  ASSERT_TRUE(heap_create(kMaxHeapRequest));
  const float numbers[] = {1, 0, 7, 12, -1, 1e6f, 0.5f};
  std::vector<Value*> values;
  for (const float x : numbers) values.push_back(set_number(new_value(), x));
  Value* written = set_number(new_value(), 1);
  text_of(written);  // its text written: no longer due
  values.push_back(written);
  Value* text = new_value();
  store_text(text, "1");
  values.push_back(text);
  values.push_back(new_value());  // no text
  for (const Value* a : values) {
    for (const Value* b : values) {
      for (const Value* c : values) {
        const bool expected = holds_due_number(a) && holds_due_number(b) && holds_due_number(c) &&
                              due_text_length(a) == 8;
        EXPECT_EQ(hold_due_numbers_first_of_8(a, b, c), expected);
      }
    }
  }
  heap_release();
}

}  // namespace
