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

Outcome run(const Before& b, uint32_t count, bool last, void (*store)(Value*, uint32_t)) {
  EXPECT_TRUE(heap_create(kMaxHeapRequest));
  Value* v = new_value();
  if (b.kind == Before::kDue) {
    set_number(v, b.due_number);
  } else if (b.kind == Before::kText) {
    v->text = heap_alloc_text(b.capacity);
    std::memset(text_at(v->text), 'q', heap_text_capacity(v->text));
    std::memcpy(text_at(v->text), b.text, std::strlen(b.text) + 1);
    mark_text_numeric(v->text, false);
  }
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

}  // namespace
