// A count stored as a built-in's result (set_count) against set_number of
// the same number: from every kind of state the VALUE may hold before, on a
// fresh heap each time, both must leave the same block, capacity, marks,
// number and heap bytes, so that a program runs out of heap at the same
// point and reads the same text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builtins/count_result.h"
#include "runtime/fast_paths.h"
#include "runtime/heap.h"
#include "runtime/limits.h"
#include "runtime/value.h"

using namespace quib;

namespace {

// What v held before the count: nothing, a due number, or a text written
// in a block of `capacity` bytes (a number's text or a word's).
struct Before {
  enum { kNone, kDue, kText } kind;
  float due_number;
  size_t capacity;
  const char* text;
};

struct Outcome {
  Ref block = 0;
  size_t capacity = 0;
  uint16_t marks = 0;
  float number = 0;
  uint32_t in_use = 0;
  std::vector<uint8_t> heap;
  std::string text;  // read last: reading writes a due text
};

// The VALUE `b` describes, made on the current heap.
Value* make_value(const Before& b) {
  Value* v = new_value();
  if (b.kind == Before::kDue) {
    set_number(v, b.due_number);
  } else if (b.kind == Before::kText) {
    v->text = heap_alloc_text(b.capacity);
    std::memset(text_at(v->text), 'q', heap_text_capacity(v->text));
    std::memcpy(text_at(v->text), b.text, std::strlen(b.text) + 1);
    mark_text_numeric(v->text, false);
  }
  return v;
}

Outcome run(const Before& b, uint32_t count, bool last, void (*store)(Value*, uint32_t)) {
  EXPECT_TRUE(heap_create(kMaxHeapRequest));
  Value* v = make_value(b);
  // A block after v's, unless v's is the heap's last and free to grow.
  if (!last) heap_alloc_text(16);
  store(v, count);
  Outcome o;
  o.block = v->text;
  if (v->text) {
    o.capacity = heap_text_capacity(v->text);
    o.marks = heap_text_marks(v->text);
  }
  o.number = v->number;
  o.in_use = heap_bytes_in_use();
  o.heap.assign(heap_base, heap_base + kHeapCeiling);
  o.text = text_of(v);
  heap_release();
  return o;
}

void by_set_count(Value* v, uint32_t count) { set_count(v, count); }
void by_set_number(Value* v, uint32_t count) { set_number(v, static_cast<float>(count)); }

TEST(CountResult, CountsLeaveWhatSetNumberLeaves) {
  const Before befores[] = {
      {Before::kNone, 0, 0, ""},
      {Before::kDue, 0, 0, ""},
      {Before::kDue, 7, 0, ""},
      {Before::kDue, -7, 0, ""},  // the same length as 10's, but signed
      {Before::kDue, -0.0f, 0, ""},
      {Before::kDue, 2.5f, 0, ""},
      {Before::kDue, 12345, 0, ""},
      {Before::kDue, 1e30f, 0, ""},
      {Before::kText, 0, 4, "ab"},
      {Before::kText, 0, 9, "5.000000"},
      {Before::kText, 0, 12, "word"},
      {Before::kText, 0, 80, "a text that leaves more than 64 bytes to spare"},
      {Before::kText, 0, 200, "x"},
  };
  const uint32_t counts[] = {0, 1, 9, 10, 99, 100, 12345, 65535, 1u << 20, (1u << 24) - 1};
  for (const Before& b : befores) {
    for (uint32_t count : counts) {
      for (bool last : {false, true}) {
        const Outcome a = run(b, count, last, by_set_count);
        const Outcome e = run(b, count, last, by_set_number);
        const std::string where = "before: kind " + std::to_string(b.kind) + " number " +
                                  std::to_string(b.due_number) + " capacity " +
                                  std::to_string(b.capacity) + "; count " + std::to_string(count) +
                                  (last ? ", last block" : "");
        EXPECT_EQ(a.block, e.block) << where;
        EXPECT_EQ(a.capacity, e.capacity) << where;
        EXPECT_EQ(a.marks, e.marks) << where;
        EXPECT_EQ(a.number, e.number) << where;
        EXPECT_EQ(a.in_use, e.in_use) << where;
        EXPECT_TRUE(a.heap == e.heap) << where << ": the heaps differ";
        EXPECT_EQ(a.text, e.text) << where;
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

struct ThreeOutcome {
  bool stored = false;
  uint16_t marks[3] = {};
  float numbers[3] = {};
  std::vector<uint8_t> heap;
  std::string texts[3];
};

// set_count into @@RV@@ (r) and the result copy into t and v, by the one
// store (`fused`) or by set_count and copy_due_number_twice_in_place;
// `stored` says whether the way taken covered the case.
ThreeOutcome run_three(const Before* b, uint32_t count, bool fused) {
  EXPECT_TRUE(heap_create(kMaxHeapRequest));
  Value* values[3];
  for (int i = 0; i < 3; ++i) values[i] = make_value(b[i]);
  heap_alloc_text(16);
  ThreeOutcome o;
  if (fused) {
    o.stored = store_count_thrice(values[0], values[1], values[2], count);
  } else {
    set_count(values[0], count);
    o.stored = copy_due_number_twice_in_place(values[1], values[2], values[0]);
  }
  for (int i = 0; i < 3; ++i) {
    if (values[i]->text) o.marks[i] = heap_text_marks(values[i]->text);
    o.numbers[i] = values[i]->number;
  }
  o.heap.assign(heap_base, heap_base + kHeapCeiling);
  for (int i = 0; i < 3; ++i) o.texts[i] = text_of(values[i]);
  heap_release();
  return o;
}

TEST(CountResult, OneStoreOfThreeLeavesWhatTheCountAndItsCopyLeave) {
  const Before befores[] = {
      {Before::kNone, 0, 0, ""},
      {Before::kDue, 0, 0, ""},
      {Before::kDue, 7, 0, ""},
      {Before::kDue, 45, 0, ""},
      {Before::kDue, -7, 0, ""},
      {Before::kDue, 2.5f, 0, ""},
      {Before::kText, 0, 12, "word"},
      {Before::kText, 0, 80, "a text that leaves more than 64 bytes to spare"},
  };
  const uint32_t counts[] = {0, 9, 10, 99, 100, 65535};
  int stored = 0;
  for (const Before& r : befores) {
    for (const Before& t : befores) {
      for (const Before& v : befores) {
        for (uint32_t count : counts) {
          const Before b[3] = {r, t, v};
          const ThreeOutcome a = run_three(b, count, true);
          if (!a.stored) continue;
          ++stored;
          const ThreeOutcome e = run_three(b, count, false);
          const std::string where =
              "kinds " + std::to_string(r.kind) + std::to_string(t.kind) + std::to_string(v.kind) +
              ", numbers " + std::to_string(r.due_number) + " " + std::to_string(t.due_number) +
              " " + std::to_string(v.due_number) + "; count " + std::to_string(count);
          EXPECT_TRUE(e.stored) << where << ": the copy would not have stayed in place";
          for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a.marks[i], e.marks[i]) << where << ", VALUE " << i;
            EXPECT_EQ(a.numbers[i], e.numbers[i]) << where << ", VALUE " << i;
            EXPECT_EQ(a.texts[i], e.texts[i]) << where << ", VALUE " << i;
          }
          EXPECT_TRUE(a.heap == e.heap) << where << ": the heaps differ";
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
  // Blocks that each hold a due text in place, the steady state of a loop,
  // are covered, whatever the count's length was before.
  if (kFastPaths) {
    EXPECT_GT(stored, 0);
  }
  const Before due[3] = {befores[2], befores[3], befores[1]};
  EXPECT_EQ(run_three(due, 12, true).stored, kFastPaths);
  EXPECT_EQ(run_three(due, 3, true).stored, kFastPaths);
}

TEST(CountResult, OneStoreOfThreeLeavesSharedBlocksAlone) {
  ASSERT_TRUE(heap_create(kMaxHeapRequest));
  Value* r = new_value();
  Value* t = new_value();
  set_number(r, 1);
  set_number(t, 2);
  const std::vector<uint8_t> before(heap_base, heap_base + kHeapCeiling);
  // The same VALUE as the temporary and the target, and as @@RV@@.
  EXPECT_FALSE(store_count_thrice(r, t, t, 5));
  EXPECT_FALSE(store_count_thrice(r, r, t, 5));
  EXPECT_FALSE(store_count_thrice(r, t, r, 5));
  EXPECT_TRUE(std::vector<uint8_t>(heap_base, heap_base + kHeapCeiling) == before);
  EXPECT_EQ(r->number, 1);
  EXPECT_EQ(t->number, 2);
  heap_release();
}

// count_has_length against the digits counted: every count next to a
// power of ten, and the largest, at every length a due text may have.
TEST(CountResult, LengthOfACountTestedByOneCompare) {
  std::vector<uint32_t> counts = {0, 0xFFFFFFFFu, 0xFFFFFFFEu, 1u << 24};
  for (uint64_t power = 1; power <= 1000000000; power *= 10) {
    for (uint64_t near = power - 1; near <= power + 1; ++near)
      counts.push_back(static_cast<uint32_t>(near));
  }
  for (const uint32_t count : counts) {
    for (size_t length = 8; length <= 23; ++length) {
      EXPECT_EQ(count_has_length(count, length), decimal_digits(count) + 7 == length)
          << count << " in " << length << " bytes";
    }
  }
}

}  // namespace
