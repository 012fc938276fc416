// The data heap, VALUE conversions, the symbol table and arrays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/array.h"
#include "runtime/code_records.h"
#include "runtime/fast_paths.h"
#include "runtime/heap.h"
#include "runtime/key_index.h"
#include "runtime/limits.h"
#include "runtime/number_text.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

using namespace quib;

namespace {
// The storage layers are tested from the bottom up: the block heap alone, then values, symbols and
// arrays on a runtime that the fixture sets up for each test. The plain heap tests create and
// release their own heap instead. Number formatting and scanning are held against printf and
// strtof over long, repeatable sequences. Several tests concern numbers whose text is due: the
// block is reserved at once, the characters are written on first read, and the length kept in the
// block's marks must agree with them. Failures that end the process run as death tests.
class Runtime : public ::testing::Test {
 protected:
  void SetUp() override { init_runtime(30720); }
};

std::string printf_f(float x) {
  // The longest finite float needs a sign, 39 digits, a point and six decimals, 47 characters in
  // all, so 128 cannot cut the text short.
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(x));
  return buffer;
}
}  // namespace

TEST(Heap, RejectsSizesOutsideOneTo65512) {
  EXPECT_FALSE(heap_create(0));
  EXPECT_FALSE(heap_create(65513));
  // In sixteen bits -5 is 65536 - 5 = 65531, so the upper bound turns such negative sizes away
  // too.
  EXPECT_FALSE(heap_create(65531));  // -w-5 read as unsigned
  ASSERT_TRUE(heap_create(1));
  heap_release();
}

TEST(Heap, GrowsOnDemandButNeverPast64K) {
  ASSERT_TRUE(heap_create(200));
  uint32_t total = 0;
  while (heap_alloc_text(100)) total += 100;
  // The total counts requested bytes only. At least 601 blocks of 100 must fit in 65536, which
  // leaves about 9 bytes a block for bookkeeping and rounding.
  EXPECT_GT(total, 60000u);
  EXPECT_LE(heap_size(), 65536u);
  EXPECT_EQ(heap_alloc_text(65513), 0);
  heap_release();
}

TEST(Heap, ReusesReleasedTexts) {
  ASSERT_TRUE(heap_create(1024));
  // Far more than 64 KB passes through the heap when each text is released.
  for (int i = 0; i < 10000; ++i) {
    // Sizes run from 10 to 309, and over the whole loop more than 1.6 million bytes are requested,
    // so the heap must reuse space of varying sizes.
    Ref a = heap_alloc_text(10 + i % 300);
    Ref b = heap_alloc_text(7);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    heap_free_text(a);
    heap_free_text(b);
  }
  EXPECT_EQ(heap_bytes_in_use(), 0u);
  heap_release();
}

TEST(Heap, SmallRequestsTakeTheLastFreedBlockOfTheirSize) {
  ASSERT_TRUE(heap_create(1024));
  // 9 to 12 bytes take blocks of 16 with their headers, 30 one of 36.
  const Ref a = heap_alloc_text(10), b = heap_alloc_text(10), c = heap_alloc_text(30);
  const uint32_t used = heap_bytes_in_use();
  std::memset(text_at(a), 'x', 10);
  heap_free_text(a);
  heap_free_text(b);
  heap_free_text(c);
  EXPECT_EQ(heap_alloc_text(9), b);
  const Ref record = heap_alloc_record(12);
  EXPECT_EQ(record, a);
  EXPECT_EQ(std::string(text_at(record), 12), std::string(12, '\0'));  // records come cleared
  EXPECT_EQ(heap_alloc_text(30), c);
  EXPECT_EQ(heap_bytes_in_use(), used);
  heap_release();
}

TEST(Heap, GivesNothingOnceReleased) {
  ASSERT_TRUE(heap_create(1024));
  heap_free_text(heap_alloc_text(10));
  heap_release();
  EXPECT_EQ(heap_alloc_text(10), 0);
  EXPECT_EQ(heap_alloc_record(10), 0);
}

TEST(Heap, MergesFreedNeighboursWhenFull) {
  ASSERT_TRUE(heap_create(1024));
  Ref blocks[600];
  int n = 0;
  while (n < 600 && (blocks[n] = heap_alloc_text(96))) ++n;
  // At least 501 blocks of 96 bytes take 48096 of the 65536, so at most 17440 bytes lie outside
  // them. The 40000-byte request below therefore cannot be met from untouched space.
  ASSERT_GT(n, 500);
  for (int i = 0; i < n; ++i) heap_free_text(blocks[i]);
  // Only merged space can hold a block this large.
  EXPECT_NE(heap_alloc_text(40000), 0);
  heap_release();
}

TEST(Heap, ResizeKeepsContents) {
  ASSERT_TRUE(heap_create(1024));
  Ref a = heap_alloc_text(6);
  std::strcpy(text_at(a), "hello");
  Ref pin = heap_alloc_text(4);  // a is no longer the last block
  ASSERT_NE(pin, 0);
  // The block may move, so only the returned reference is used from here on.
  Ref b = heap_resize_text(a, 500);
  ASSERT_NE(b, 0);
  EXPECT_STREQ(text_at(b), "hello");
  heap_release();
}

using RuntimeDeath = Runtime;

TEST_F(RuntimeDeath, RecordAllocatorsNameTheirKindWhenTheHeapIsFull) {
  struct Case {
    const char* message;
    void (*allocate)();
  } cases[] = {
      {"AWKMEM01E Out of memory for SYMBOL\n", [] { new_symbol(); }},
      {"AWKMEM01E Out of memory for VALUE\n", [] { new_value(); }},
      {"AWKMEM01E Out of memory for ASSOC\n", [] { new_assoc(); }},
      {"AWKMEM01E Out of memory for LABEL\n", [] { new_label(); }},
      {"AWKMEM01E Out of memory for INSTRUCTION\n", [] { new_instruction(); }},
      {"AWKMEM01E Out of memory\n", [] { store_text(symbol_value(fs_symbol), "longer text"); }},
  };
  for (const Case& c : cases) {
    // The heap is filled inside the statement, which runs in the death test's child process, so
    // the next case starts with the parent's heap unfilled. The 64-byte blocks take the large
    // space and the 4-byte ones the remainder, until even a small record finds no room.
    EXPECT_EXIT(
        {
          while (heap_alloc_text(64)) {
          }
          while (heap_alloc_text(4)) {
          }
          c.allocate();
        },
        ::testing::ExitedWithCode(2), ::testing::HasSubstr(c.message));
  }
}

TEST_F(Runtime, SetNumberWritesTheSixDecimalText) {
  // Some inputs have no exact float: 99999999 becomes 100000000, and -123456.789 becomes
  // -123456.7890625, a tie at the sixth decimal that goes to the even digit, 2.
  struct Case {
    float x;
    const char* text;
  } cases[] = {
      {3.0f, "3.000000"},
      {-2.25f, "-2.250000"},
      {99999999.0f, "100000000.000000"},
      {0.1f, "0.100000"},
      {-0.5f, "-0.500000"},
      {0.0f, "0.000000"},
      {1e10f, "10000000000.000000"},
      {-123456.789f, "-123456.789062"},
  };
  for (const Case& c : cases) {
    Value* v = set_number(new_value(), c.x);
    EXPECT_STREQ(text_of(v), c.text) << c.x;
    EXPECT_EQ(v->number, c.x);
  }
}

TEST_F(Runtime, FormatNumberMatchesPrintfOverManyFloats) {
  char buffer[64];
  // A fixed start makes the sequence repeatable, and the bits printed on failure identify the
  // float. Unsigned arithmetic wraps, as the generator needs.
  uint32_t bits = 0x12345u;
  for (int i = 0; i < 200000; ++i) {
    bits = bits * 1664525u + 1013904223u;  // every exponent and sign
    float x;
    std::memcpy(&x, &bits, sizeof x);
    if (x != x) continue;  // NaN
    size_t n = format_number(x, buffer);
    ASSERT_EQ(std::string(buffer, n), printf_f(x)) << bits;
  }
  // Multiples of 1/128 and finer hit exact ties at the sixth decimal.
  for (int i = -100000; i <= 100000; ++i) {
    // For i = 1 this is 0.0078125, halfway between two six-decimal texts, and the even one,
    // 0.007812, is expected; for i = 3, 0.0234375 becomes 0.023438.
    float x = static_cast<float>(i) / (i % 2 ? 128.0f : 4096.0f);
    size_t n = format_number(x, buffer);
    ASSERT_EQ(std::string(buffer, n), printf_f(x));
  }
  // Ties with larger whole parts, up to where a float has no 1/128 left,
  // and the neighbours of the 4e9 edge.
  for (float base : {1000.0f, 65536.0f, 100000.0f, 131071.0f}) {
    for (int i = -2000; i <= 2000; ++i) {
      // From base 131071 the sum passes 131072, which is 2^17; from there on floats are 1/64
      // apart, so some of these sums are rounded before they are formatted.
      float x = base + static_cast<float>(i) / 128.0f;
      size_t n = format_number(x, buffer);
      ASSERT_EQ(std::string(buffer, n), printf_f(x));
    }
  }
  for (float toward : {0.0f, 1e10f}) {
    float x = 4e9f;
    // Floats near 4e9 are 256 apart, so 500 values reach about 128000 to either side of the edge.
    for (int i = 0; i < 500; ++i, x = std::nextafter(x, toward)) {
      for (float y : {x, -x}) {
        size_t n = format_number(y, buffer);
        ASSERT_EQ(std::string(buffer, n), printf_f(y));
      }
    }
  }
}

// A number's text is written when first read; the length known in
// advance must be the formatter's, or the block would be too small.
TEST_F(Runtime, FixedLengthIsTheFormattedLengthOrUnknown) {
  char buffer[64];
  std::vector<float> xs = {0.0f,        -0.0f, 0.9999995f, 0.99999946f, 0.99999958f, 9.9999995f,
                           99999.9999f, 1e15f, 9.9999e14f, -1e-30f,     1e-7f,       123456.789f};
  for (int k = 0; k < 16; ++k) {
    float p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    // The length changes at powers of ten: 10 gives "10.000000", nine characters, and the float
    // just below gives "9.999999", eight. For p = 1 the last entry rounds up to "1.000000".
    for (float x : {p, std::nextafter(p, 0.0f), std::nextafter(p, 2 * p), p - 0.0000004f}) {
      xs.push_back(x);
      xs.push_back(-x);
    }
  }
  uint32_t bits = 0x2468u;
  for (int i = 0; i < 300000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float x;
    std::memcpy(&x, &bits, sizeof x);
    xs.push_back(x);
  }
  int known = 0;
  for (float x : xs) {
    const size_t length = fixed6_length(x);
    // Zero means the length is not known in advance. It cannot be mistaken for a real length,
    // since even "0.000000" has eight characters.
    if (length == 0) continue;
    ++known;
    ASSERT_EQ(length, format_number(x, buffer)) << printf_f(x);
  }
  // Without this check a function that answered zero for each input would pass.
  EXPECT_GT(known, 100000);  // the fast answer is the common one
}

TEST_F(Runtime, ADueNumberTextReadsAndCopiesAsTheWrittenTextWould) {
  if (!kFastPaths) GTEST_SKIP() << "the plain build writes every number's text at once";
  Value* due = set_number(new_value(), -2.5f);
  Value* written = new_value();
  store_text(written, "-2.500000");
  // The same space, so the heap fills at the same point either way.
  EXPECT_EQ(heap_text_capacity(due->text), heap_text_capacity(written->text));
  EXPECT_TRUE(value_looks_numeric(due));
  EXPECT_STREQ(text_of(due), "-2.500000");

  Value* source = set_number(new_value(), 1234.5f);
  Value* copy = copy_value(source);
  EXPECT_STREQ(text_of(copy), "1234.500000");
  Value* target = new_value();
  store_text(target, "a longer text than any number");
  Value* second = set_number(new_value(), 7.0f);
  copy_due_number(target, second);
  EXPECT_EQ(target->number, 7.0f);
  EXPECT_STREQ(text_of(target), "7.000000");
  // New bytes replace a due text for good.
  Value* overwritten = set_number(new_value(), 3.0f);
  store_text(overwritten, "x");
  EXPECT_STREQ(text_of(overwritten), "x");
  EXPECT_FALSE(value_looks_numeric(overwritten));
}

// A number set over a due text of the same length keeps the block and its
// marks; the marks must still give the length of the new number's text.
TEST_F(Runtime, ADueNumberSetAgainKeepsTheLengthOfItsNewText) {
  std::vector<float> xs = {0.0f,   5.0f,       9.0f,       8.9999995f, 9.9999995f, 10.0f,
                           99.5f,  99.99999f,  100.0f,     -0.0f,      -3.0f,      -9.99999f,
                           -10.0f, 12345.678f, 99999.99f,  100000.0f,  1e14f,      9.9e14f,
                           1e15f,  0.0000004f, -0.0000004f};
  // Back and forth across each power of ten, both signs.
  for (float p = 1.0f; p < 1e15f; p *= 10.0f) {
    for (float x : {p, std::nextafter(p, 0.0f), p * 1.05f, p * 0.95f, p, p * 0.5f}) {
      xs.push_back(x);
      xs.push_back(-x);
      xs.push_back(x);
    }
  }
  uint32_t bits = 0x1357u;
  for (int i = 0; i < 20000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    // Magnitudes from tiny to 1e16, both signs.
    const float mantissa = static_cast<float>(bits % 100000) / 1000.0f;
    const int exponent = static_cast<int>(bits >> 24) % 14;
    float x = mantissa;
    for (int e = 0; e < exponent; ++e) x *= 10.0f;
    xs.push_back(bits & 1 ? -x : x);
  }
  Value* v = new_value();
  Value* copy = new_value();
  char buffer[64];
  for (float x : xs) {
    set_number(v, x);
    ASSERT_EQ(v->number, x);
    const size_t length = format_number(x, buffer);
    ASSERT_GT(heap_text_capacity(v->text), length) << buffer;
    if (!number_text_due(v)) continue;  // formatted at once: nothing to keep
    ASSERT_EQ(due_text_length(v), length) << buffer;
    // A copy reserves by that length; written, its text is x's.
    copy_due_number(copy, v);
    ASSERT_STREQ(text_of(copy), buffer);
    release_text(copy);
  }
  EXPECT_STREQ(text_of(v), (format_number(xs.back(), buffer), buffer));
}

TEST_F(Runtime, LooksNumeric) {
  // Signs, digits and points are accepted loosely: "1.2.3" passes although scan_number reads only
  // its 1.2, and "..5" passes although no number can be read from it.
  for (const char* yes : {"12", "-3.5", "+.5", "1.2.3", "..5", "007"}) {
    EXPECT_TRUE(looks_numeric(yes)) << yes;
  }
  for (const char* no : {"", ".", "-", "+", " 12", "1e5", "0x1A", "12 ", "abc"}) {
    EXPECT_FALSE(looks_numeric(no)) << no;
  }
}

TEST_F(Runtime, ScanNumberReadsThePrefixAndKeepsTheNumberOnFailure) {
  Value* v = new_value();
  // The 42 is a sentinel: it tells a number left alone from one set to zero.
  v->number = 42;
  store_text(v, "1.2.3");
  scan_number(v);
  EXPECT_FLOAT_EQ(v->number, 1.2f);
  v->number = 42;
  store_text(v, "..5");
  scan_number(v);
  EXPECT_EQ(v->number, 42);
  store_text(v, "abc");
  scan_number(v);
  EXPECT_EQ(v->number, 42);
  store_text(v, "+.5");
  scan_number(v);
  EXPECT_EQ(v->number, 0.5f);
}

TEST_F(Runtime, SymbolTable) {
  EXPECT_EQ(lookup_symbol("fs"), nullptr);
  Symbol* fs = lookup_symbol("FS");
  ASSERT_NE(fs, nullptr);
  EXPECT_STREQ(text_of(symbol_value(fs)), "");  // given " \t" by the driver
  Symbol* x = install_symbol("x", true);
  EXPECT_EQ(x->kind, kKindVariable);
  EXPECT_FALSE(has_text(symbol_value(x)));
  EXPECT_EQ(symbol_value(x)->owner, ref_of(x));
  // An existing entry comes back unchanged, even without a VALUE.
  Symbol* y = install_symbol("y", false);
  // Asking for a VALUE on the second call must not add one to the entry that exists.
  EXPECT_EQ(install_symbol("y", true), y);
  EXPECT_EQ(y->kind, kKindNone);
  EXPECT_EQ(y->target, 0);
  EXPECT_EQ(install_symbol("x", false), x);
  EXPECT_STREQ(text_of(symbol_value(fnr_symbol)), "0.000000");
  EXPECT_EQ(lookup_symbol("length")->kind, kKindFunction);
  EXPECT_EQ(lookup_symbol("$$$$")->kind, kKindArray);
  EXPECT_NE(lookup_symbol("@t49"), nullptr);
}

TEST_F(Runtime, CopyValueKeepsTextNumberAndOwner) {
  Symbol* s = install_symbol("v", true);
  Value* v = symbol_value(s);
  store_text(v, "abc");
  v->number = 7;
  Value* c = copy_value(v);
  EXPECT_NE(c, v);
  EXPECT_STREQ(text_of(c), "abc");
  EXPECT_EQ(c->number, 7);
  // The copy is a separate value, yet its owner still refers to the symbol of the original.
  EXPECT_EQ(c->owner, ref_of(s));
  EXPECT_STREQ(text_of(copy_value(new_value())), "");
}

TEST_F(Runtime, ArraysFindByTextInCreationOrder) {
  Symbol* a = install_symbol("a", false);
  a->kind = kKindArray;
  EXPECT_EQ(first_element(a), nullptr);
  Value* x = new_value();
  store_text(x, "x");
  Value* y = new_value();
  store_text(y, "y");
  Value* ex = array_element(a, x);
  array_element(a, y);
  EXPECT_EQ(array_element(a, x), ex);
  Value* one_number = set_number(new_value(), 1);
  Value* one_string = new_value();
  store_text(one_string, "1");
  Value* by_number = array_element(a, one_number);
  // Keys compare by text, and the number 1 has the text "1.000000", so it does not meet the string
  // "1".
  EXPECT_NE(by_number, array_element(a, one_string));
  const char* expected[] = {"x", "y", "1.000000", "1"};
  int n = 0;
  for (Assoc* e = first_element(a); e; e = next_element(e), ++n) {
    // Stops the test before a surplus element could read past the end of the expected array.
    ASSERT_LT(n, 4);
    EXPECT_STREQ(text_of(deref<Value>(e->key)), expected[n]);
    EXPECT_EQ(e->last, n == 3 ? 1 : 0);
  }
  EXPECT_EQ(n, 4);
  // A subscript without text is the empty text.
  EXPECT_EQ(array_element(a, new_value()), array_element(a, new_value()));
}

TEST_F(RuntimeDeath, ElementOfANonArrayIsATypeMismatch) {
  Symbol* v = install_symbol("v", true);
  EXPECT_EXIT(array_element(v, zero_value), ::testing::ExitedWithCode(2),
              ::testing::HasSubstr("AWKINT01E internal error. Type mismatch in array.\n"));
}

TEST_F(Runtime, ScanFloatAgreesWithStrtofOnNumericTexts) {
  // Among these, 16777217 is 2^24 + 1, which a float cannot hold, so the scan must round it just
  // as strtof does.
  std::vector<std::string> texts = {
      "0",        "-0",       "007",          "+.5",           "5.",       "1.2.3",      "..5",
      "1234567",  "12345678", "0.001",        "-3.25",         "99999999", "0.30000001", "123.4",
      "16777217", "9.999999", "0.0000000001", "1.00000000001", "-.",       "+"};
  uint32_t seed = 7;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::string t = std::to_string(seed % 100000000);
    // The position runs from 0 to size + 1: 0 gives a leading point, size a trailing one as in
    // "12.", and size + 1 leaves the number whole.
    size_t dot = (seed >> 8) % (t.size() + 2);
    if (dot <= t.size()) t.insert(dot, ".");
    if (seed & 0x10000) t.insert(0, "-");
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    char* end = nullptr;
    float expected = std::strtof(t.c_str(), &end);
    float got = 42;
    bool scanned = scan_float(t.c_str(), &got);
    ASSERT_EQ(scanned, end != t.c_str()) << t;
    if (scanned) {
      // Comparing bytes demands the same rounding to the last bit and tells -0 from 0, which ==
      // would not.
      ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << t << " " << got << " " << expected;
    }
  }
}

TEST_F(Runtime, LargeArraysFindTheSameElementsInTheSameOrder) {
  Symbol* a = install_symbol("big", false);
  a->kind = kKindArray;
  std::vector<Value*> cells;
  for (int i = 0; i < 200; ++i) {
    Value* key = new_value();
    store_text(key, ("k" + std::to_string(i)).c_str());
    cells.push_back(array_element(a, key));
  }
  for (int i = 199; i >= 0; --i) {
    // A new value with the same text must lead to the old cell, so lookup cannot rest on the
    // identity of the key.
    Value* key = new_value();
    store_text(key, ("k" + std::to_string(i)).c_str());
    ASSERT_EQ(array_element(a, key), cells[i]) << i;
  }
  int n = 0;
  for (Assoc* e = first_element(a); e; e = next_element(e), ++n) {
    ASSERT_STREQ(text_of(deref<Value>(e->key)), ("k" + std::to_string(n)).c_str());
  }
  EXPECT_EQ(n, 200);
  // A replaced list starts empty: its old keys are not found any more.
  retire_elements(a);
  Value* key = new_value();
  store_text(key, "k5");
  Value* fresh = array_element(a, key);
  // The retired cells are not reclaimed yet, so the new cell must have an address of its own.
  EXPECT_NE(fresh, cells[5]);
  EXPECT_EQ(first_element(a)->last, 1);
  // Reclaiming comes after the new list has an element, and must release the old cells without
  // disturbing it.
  reclaim_retired_elements();
  EXPECT_EQ(array_element(a, key), fresh);
  // The new list grows an index of its own; the empty key is a key too.
  std::vector<std::pair<std::string, Value*>> again;
  for (int i = 0; i < 100; ++i) {
    const std::string text = i == 50 ? "" : "j" + std::to_string(i * 7);
    Value* k = new_value();
    store_text(k, text.c_str());
    again.emplace_back(text, array_element(a, k));
  }
  for (const auto& [text, cell] : again) {
    Value* k = new_value();
    store_text(k, text.c_str());
    ASSERT_EQ(array_element(a, k), cell) << text;
  }
  // The first key of the new list must still be found after 100 more elements have joined it.
  EXPECT_EQ(array_element(a, key), fresh);
}

TEST_F(Runtime, WholeNumberLengthIsTheFormattedLength) {
  char buffer[64];
  for (float x : {0.0f, -0.0f, 1.0f, -1.0f, 9.0f, 10.0f, 99.0f, 100.0f, 12345.0f, 99999.0f,
                  100000.0f, 9999999.0f, 16777216.0f, 99999992.0f, 100000000.0f, 999999936.0f,
                  -999999936.0f, -16777217.0f}) {
    EXPECT_EQ(whole_fixed6_length(x), format_number(x, buffer)) << printf_f(x);
  }
  // Not whole, or too large: left to the other measures.
  for (float x : {0.5f, -2.25f, 1e9f, -1e9f, 3e30f, INFINITY, NAN}) {
    EXPECT_EQ(whole_fixed6_length(x), 0u) << printf_f(x);
  }
}

TEST(Heap, NewValuesLeaveTheHeapAsANewValueAndAStoreDo) {
  // Each maker against new_value and the store it stands for, on a heap
  // with free blocks of the sizes it takes and on a fresh one.
  struct Maker {
    const char* name;
    void (*fast)();
    void (*plain)();
  };
  static const Maker makers[] = {
      {"text", [] { new_text_value("abcdefghijk", 7); },
       [] { store_text(new_value(), "abcdefghijk", 7); }},
      {"empty text", [] { new_text_value("", 0); }, [] { store_text(new_value(), "", 0); }},
      {"number", [] { new_number_value(-42.0f); }, [] { set_number(new_value(), -42.0f); }},
      {"fraction", [] { new_number_value(2.5f); }, [] { set_number(new_value(), 2.5f); }},
      {"count", [] { new_count_value(12345); }, [] { set_number(new_value(), 12345.0f); }},
  };
  for (const Maker& m : makers) {
    for (bool with_free_blocks : {false, true}) {
      std::vector<uint8_t> heaps[2];
      uint32_t in_use[2];
      for (int side = 0; side < 2; ++side) {
        ASSERT_TRUE(heap_create(1024));
        if (with_free_blocks) {
          const Ref blocks[] = {heap_alloc_text(8), heap_alloc_record(8), heap_alloc_text(12),
                                heap_alloc_text(16), heap_alloc_text(3)};
          for (Ref b : blocks) heap_free_text(b);
        }
        (side ? m.plain : m.fast)();
        heaps[side].assign(heap_base, heap_base + kHeapCeiling);
        in_use[side] = heap_bytes_in_use();
        heap_release();
      }
      EXPECT_TRUE(heaps[0] == heaps[1]) << m.name << (with_free_blocks ? ", free blocks" : "");
      EXPECT_EQ(in_use[0], in_use[1]) << m.name;
    }
  }
}

TEST(KeyIndex, ATextMeasuresAlikeInEveryBlockThatHoldsIt) {
  ASSERT_TRUE(heap_create(kMaxHeapRequest));
  const std::string bytes = "abcdefghijklmnopqrstuvwxyz0123456789.-+@";
  Value empty{};  // no text: the empty text
  const KeyIndex::Key none = KeyIndex::measure(&empty);
  EXPECT_EQ(none.length, 0u);
  std::vector<uint32_t> hashes;
  for (size_t length = 0; length <= bytes.size(); ++length) {
    const std::string text = bytes.substr(0, length);
    KeyIndex::Key first{};
    // Blocks from tight to loose, the bytes after the terminator left over
    // from older texts.
    for (size_t spare : {0, 1, 3, 4, 7, 8, 13, 40}) {
      Value v{};
      v.text = heap_alloc_text(length + 1 + spare);
      std::memset(text_at(v.text), 'x', heap_text_capacity(v.text));
      std::memcpy(text_at(v.text), text.c_str(), length + 1);
      const KeyIndex::Key key = KeyIndex::measure(&v);
      ASSERT_EQ(key.length, length) << text << " spare " << spare;
      if (spare == 0) first = key;
      ASSERT_EQ(key.hash, first.hash) << text << " spare " << spare;
    }
    if (length == 0) {
      EXPECT_EQ(first.hash, none.hash);
    }
    hashes.push_back(first.hash);
  }
  // Prefixes of one another still hash apart.
  std::sort(hashes.begin(), hashes.end());
  EXPECT_EQ(std::unique(hashes.begin(), hashes.end()), hashes.end());
  heap_release();
}

TEST(KeyIndex, FindShortFindsWhatMeasureAndFindFindOrLeavesItToThem) {
  ASSERT_TRUE(heap_create(kMaxHeapRequest));
  const std::string bytes = "abcdefghijklmnopqrstuvwxyz0123456789.-+@";
  // The index holds the prefixes of even length; the odd ones are missing.
  KeyIndex index;
  for (size_t length = 0; length <= bytes.size(); length += 2) {
    Assoc* element = new_assoc();
    Value* key = new_value();
    store_text(key, bytes.substr(0, length).c_str());
    element->key = ref_of(key);
    index.add(ref_of(element), KeyIndex::measure(key));
  }
  // A key whose number text is due is left to the long way.
  Assoc* due_element = new_assoc();
  Value* due_key = set_number(new_value(), 3);
  due_element->key = ref_of(due_key);
  Value written{};
  store_text(&written, "3.000000");
  index.add(ref_of(due_element), KeyIndex::measure(&written));
  // The plain machine writes every number's text at once.
  ASSERT_EQ(number_text_due(due_key), kFastPaths);
  for (size_t length = 0; length <= bytes.size(); ++length) {
    const std::string text = bytes.substr(0, length);
    for (size_t spare : {0, 1, 3, 4, 7, 8, 13, 40}) {
      Value v{};
      v.text = heap_alloc_text(length + 1 + spare);
      std::memset(text_at(v.text), 'x', heap_text_capacity(v.text));
      std::memcpy(text_at(v.text), text.c_str(), length + 1);
      const Ref quick = index.find_short(&v);
      const Ref found = index.find(KeyIndex::measure(&v));
      // Texts ended within 16 bytes are settled; longer ones may be left.
      if (length < 16 || quick) {
        ASSERT_EQ(quick, found) << text << " spare " << spare;
      }
      ASSERT_EQ(found != 0, length % 2 == 0) << text;
    }
  }
  Value three{};
  store_text(&three, "3.000000");
  Value due_subscript{};
  set_number(&due_subscript, 3);
  if (kFastPaths) {
    EXPECT_EQ(index.find_short(&three), 0);  // the key's text is due
    EXPECT_EQ(index.find_short(&due_subscript), 0);
  }
  // The long way writes the key's text, and the short way finds it then.
  EXPECT_EQ(index.find(KeyIndex::measure(&due_subscript)), ref_of(due_element));
  EXPECT_EQ(index.find_short(&three), ref_of(due_element));
  heap_release();
}
