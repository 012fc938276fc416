// Counter texts stepped by one must read exactly as freshly formatted ones,
// also when the program has changed the counter's VALUE in between.
#include <gtest/gtest.h>

#include <string>

#include "records/counter_text.h"
#include "runtime/fast_paths.h"
#include "runtime/runtime.h"
#include "runtime/value.h"

using namespace quib;

TEST(CounterText, SteppedTextsEqualFormattedOnes) {
  init_runtime(30720);
  Value* v = new_value();
  Value* expected = new_value();
  CounterText counter;
  const int64_t sequence[] = {0,       1,       2,        9,        10,       11,       99,
                              100,     101,     5,        6,        999999,   1000000,  1000001,
                              9999999, 9999998, 10000000, 10000001, 16777217, 16777216, 3};
  for (int64_t n : sequence) {
    counter.set(v, n);
    ASSERT_STREQ(text_of(v), text_of(set_number(expected, static_cast<float>(n)))) << n;
    ASSERT_EQ(v->number, static_cast<float>(n));
  }
  for (int i = 0; i < 120000; ++i) {
    counter.set(v, i);
    ASSERT_STREQ(text_of(v), text_of(set_number(expected, static_cast<float>(i)))) << i;
    ASSERT_EQ(v->number, static_cast<float>(i));
  }
  // The program assigned the counter a text of its own: the next set writes.
  store_text(v, "abc");
  counter.set(v, 120000);
  EXPECT_STREQ(text_of(v), "120000.000000");
}

// What ASSIGN NR, 5 leaves in the counter's own block, then the next counts:
// every copy of the counter must have room for the count's whole text.
TEST(CounterText, CountAfterAnAssignedNumberCopiesWhole) {
  if (!kFastPaths) GTEST_SKIP() << "the plain build writes every number's text at once";
  init_runtime(30720);
  Value* v = new_value();
  Value* five = set_number(new_value(), 5);
  Value* copy = new_value();
  CounterText counter;
  for (int64_t n : {9, 10000, 99}) {
    counter.set(v, n);
    copy_due_number(v, five);
    counter.set(v, n + 1);
    copy_due_number(copy, v);
    const std::string expected = text_of(set_number(new_value(), static_cast<float>(n + 1)));
    ASSERT_LT(expected.size(), heap_text_capacity(copy->text)) << n;
    ASSERT_EQ(text_of(copy), expected) << n;
  }
}
