// Copies of VALUE texts (assign_value, store_text) against a plain model of
// the same rules: measure with strlen, keep the block when the text fits it
// with at most 64 bytes to spare, resize it otherwise. Every case is run on
// a fresh heap once through the real code and once through the model, and
// the two heaps must then hold the same bytes: texts, marks, block sizes
// and where the blocks are, so a program runs out of heap at the same point.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "exec/operations.h"
#include "runtime/heap.h"
#include "runtime/limits.h"
#include "runtime/value.h"

using namespace quib;

namespace {

bool model_fits(Ref block, size_t length) {
  const size_t capacity = heap_text_capacity(block);
  return length < capacity && length + 64 >= capacity;
}

void model_resize(Value* v, size_t length) {
  const Ref block = heap_resize_text(v->text, length + 1);
  ASSERT_NE(block, 0) << "the cases are sized to fit the heap";
  v->text = block;
}

void model_store_text(Value* v, const char* text, size_t length) {
  if (v->text && model_fits(v->text, length)) {
    std::memmove(text_at(v->text), text, length);
  } else {
    const std::string saved(text, length);  // the text may lie in the old block
    model_resize(v, length);
    std::memcpy(text_at(v->text), saved.data(), length);
  }
  text_at(v->text)[length] = '\0';
  forget_text_kind(v->text);
}

void model_assign(Value* target, const Value* source) {
  if (!source->text) {
    if (target->text) heap_free_text(target->text);
    target->text = 0;
    return;
  }
  if (number_text_due(source)) {
    const size_t length = due_text_length(source);
    if (!target->text || !model_fits(target->text, length)) model_resize(target, length);
    store_due_number_in_place(target, due_marks_of(source), source->number);
    return;
  }
  value_looks_numeric(source);
  const char* text = text_at(source->text);
  model_store_text(target, text, std::strlen(text));
  copy_text_kind(target->text, source->text);
  target->number = source->number;
}

// What a copy left behind.
struct Outcome {
  std::string text;
  Ref block = 0;
  size_t capacity = 0;
  uint16_t marks = 0;
  float number = 0;
  uint32_t in_use = 0;
  std::vector<uint8_t> heap;
};

Outcome outcome_of(const Value* v) {
  Outcome o;
  o.block = v->text;
  if (v->text) {
    o.capacity = heap_text_capacity(v->text);
    o.marks = heap_text_marks(v->text);
    o.text = number_text_due(v) ? "(due)" : text_at(v->text);
  }
  o.number = v->number;
  o.in_use = heap_bytes_in_use();
  o.heap.assign(heap_base, heap_base + kHeapCeiling);
  return o;
}

// Reports the first difference; true when there is none.
bool same_outcome(const Outcome& real, const Outcome& model, const std::string& where) {
  EXPECT_EQ(real.text, model.text) << where;
  EXPECT_EQ(real.block, model.block) << where;
  EXPECT_EQ(real.capacity, model.capacity) << where;
  EXPECT_EQ(real.marks, model.marks) << where;
  EXPECT_EQ(real.number, model.number) << where;
  EXPECT_EQ(real.in_use, model.in_use) << where;
  EXPECT_TRUE(real.heap == model.heap) << where << ": the heaps differ elsewhere";
  return !::testing::Test::HasFailure();
}

enum class Kind { kUnknown, kNumeric, kWord, kDue, kNone };

// One copy: a source VALUE with a text of `length` bytes in a block of
// `source_capacity` (or a due number, or no text) and a target with a
// block of `target_capacity` (0: no text), or the source itself.
struct CopyCase {
  size_t length;
  size_t source_capacity;
  size_t target_capacity;
  Kind kind;
  bool target_due;   // the target holds a due number text
  bool target_last;  // the target's block is the heap's last, free to grow
  bool self;
  float number;  // the due source's number

  std::string describe() const {
    std::ostringstream s;
    s << "length " << length << ", source capacity " << source_capacity << ", target capacity "
      << target_capacity << ", kind " << static_cast<int>(kind)
      << (target_due ? ", due target" : "") << (target_last ? ", target last" : "")
      << (self ? ", onto itself" : "") << ", number " << number;
    return s.str();
  }
};

Ref text_block(size_t capacity, const std::string& text, char filler) {
  const Ref block = heap_alloc_text(capacity);
  char* bytes = text_at(block);
  // Bytes after the terminator are left over from older texts; they must
  // not count.
  std::memset(bytes, filler, heap_text_capacity(block));
  std::memcpy(bytes, text.c_str(), text.size() + 1);
  return block;
}

Outcome run_copy(const CopyCase& c, void (*copy)(Value*, const Value*)) {
  EXPECT_TRUE(heap_create(kMaxHeapRequest));
  Value* source = new_value();
  Value* target = c.self ? source : new_value();
  // What a due target holds: the due text of 0, "0.000000".
  const Value* due_zero = set_number(new_value(), 0.0f);
  source->number = 42;
  std::string text;
  for (size_t i = 0; i < c.length; ++i) {
    text += c.kind == Kind::kNumeric ? static_cast<char>('0' + i % 10)
                                     : static_cast<char>('a' + i % 26);
  }
  if (!c.self && c.target_capacity) {
    target->text = text_block(c.target_capacity, "old", 'q');
    if (c.target_due && heap_text_capacity(target->text) >= 9) {
      store_due_number_in_place(target, due_marks_of(due_zero), target->number);
    } else {
      mark_text_numeric(target->text, false);
    }
  }
  if (c.kind == Kind::kDue) {
    set_number(source, c.number);
  } else if (c.kind != Kind::kNone) {
    source->text = text_block(c.source_capacity, text, c.length % 2 ? 'z' : '\0');
    if (c.kind != Kind::kUnknown) mark_text_numeric(source->text, c.kind == Kind::kNumeric);
  }
  if (!c.target_last) heap_alloc_text(16);
  copy(target, source);
  Outcome o = outcome_of(target);
  heap_release();
  return o;
}

bool copies_agree(const CopyCase& c) {
  return same_outcome(run_copy(c, assign_value), run_copy(c, model_assign), c.describe());
}

size_t round_up4(size_t n) { return (n + 3) & ~size_t{3}; }

constexpr size_t kLengths[] = {0,  1,  2,  3,  4,  7,  8,  11, 15,  16,  17,  31, 32,
                               33, 35, 47, 48, 49, 63, 64, 65, 100, 127, 128, 200};

TEST(ValueCopy, TextCopiesLeaveTheHeapAsThePlainRulesDo) {
  // Every target capacity around both edges of the in-place rule, from
  // source blocks that fit their text tightly or loosely.
  int index = 0;
  for (size_t length : kLengths) {
    for (size_t spare : {0, 4, 16, 60}) {
      for (size_t target = 0; target <= length + 80; target += 4) {
        const Kind kinds[] = {Kind::kUnknown, Kind::kNumeric, Kind::kWord};
        const CopyCase c{length,         round_up4(length + 1) + spare,
                         target,         kinds[index % 3],
                         index % 4 == 1, index % 5 == 0,
                         false,          0};
        ++index;
        if (!copies_agree(c)) return;
      }
    }
  }
}

TEST(ValueCopy, DueNumbersAndMissingTextsCopyAsThePlainRulesDo) {
  for (float x : {0.0f, 1.0f, -2.5f, 1234.5f, 1e7f, -123456789.0f, 3e30f}) {
    for (size_t target = 0; target <= 100; target += 4) {
      for (bool due_target : {false, true}) {
        if (!copies_agree({0, 0, target, Kind::kDue, due_target, target % 8 == 0, false, x}))
          return;
        if (!copies_agree({0, 0, target, Kind::kNone, due_target, true, false, 0})) return;
      }
    }
  }
}

TEST(ValueCopy, AValueCopiedOntoItselfKeepsItsTextAndForgetsItsKind) {
  for (size_t length : kLengths) {
    for (size_t spare : {0, 4, 60, 64, 68, 120}) {
      for (Kind kind : {Kind::kUnknown, Kind::kNumeric}) {
        const CopyCase c{length, round_up4(length + 1) + spare, 0, kind, false, true, true, 0};
        if (!copies_agree(c)) return;
      }
    }
  }
}

// store_text of `length` bytes from `offset` into the VALUE's own text, or
// from a buffer of its own when `offset` is negative.
Outcome run_store(size_t capacity, long offset, size_t length, bool last,
                  void (*store)(Value*, const char*, size_t)) {
  EXPECT_TRUE(heap_create(kMaxHeapRequest));
  Value* v = new_value();
  std::string text;
  for (size_t i = 0; i < capacity; ++i) text += static_cast<char>('A' + i % 26);
  v->text = text_block(capacity, text.substr(0, capacity - 1), 'z');
  mark_text_numeric(v->text, false);
  if (!last) heap_alloc_text(16);
  std::string outside;
  for (size_t i = 0; i < 256; ++i) outside += static_cast<char>('a' + i % 26);
  store(v, offset < 0 ? outside.data() : text_at(v->text) + offset, length);
  Outcome o = outcome_of(v);
  heap_release();
  return o;
}

TEST(ValueCopy, StoredTextsFromAnywhereLeaveTheHeapAsThePlainRulesDo) {
  for (size_t capacity : {4, 8, 12, 16, 32, 36, 64, 68, 100, 132, 200}) {
    for (size_t length : kLengths) {
      for (long offset : {-1L, 0L, 1L, 5L}) {
        // A text from the VALUE's own block lies within its old text.
        if (offset >= 0 && offset + length > capacity - 1) continue;
        for (bool last : {false, true}) {
          std::ostringstream where;
          where << "capacity " << capacity << ", offset " << offset << ", length " << length
                << (last ? ", last" : "");
          const Outcome real = run_store(capacity, offset, length, last, store_text);
          const Outcome model = run_store(capacity, offset, length, last, model_store_text);
          if (!same_outcome(real, model, where.str())) return;
        }
      }
    }
  }
}

// CONCAT of op2's text onto op1's: the model joins the two texts aside and
// stores the whole, as the plain machine does.
void model_concat(Value* a, const Value* b) {
  const std::string joined = std::string(text_of(a)) + text_of(b);
  model_store_text(a, joined.data(), joined.size());
  scan_number(a);
}
void real_concat(Value* a, const Value* b) {
  Instruction in{};
  in.op1.ref = ref_of(a);
  in.op2.ref = ref_of(b);
  exec_concat(&in);
}

// `head` and `tail` bytes joined, op1's block of `capacity` (0: no text)
// with or without room to grow after it, op2 a text, a due number, no
// text or op1 itself.
Outcome run_concat(size_t head, size_t capacity, size_t tail, Kind tail_kind, bool last,
                   void (*concat)(Value*, const Value*)) {
  EXPECT_TRUE(heap_create(kMaxHeapRequest));
  Value* a = new_value();
  Value* b = tail_kind == Kind::kNone && tail == 1 ? a : new_value();
  std::string text;
  for (size_t i = 0; i < head + tail; ++i) text += static_cast<char>('0' + i % 10);
  if (capacity) {
    a->text = text_block(capacity, text.substr(0, head), 'q');
    mark_text_numeric(a->text, true);
  }
  if (tail_kind == Kind::kDue) {
    set_number(b, 12.5f);
  } else if (b != a && tail_kind != Kind::kNone) {
    b->text = text_block(round_up4(tail + 1) + tail % 8, text.substr(head), 'z');
  }
  if (!last) heap_alloc_text(16);
  concat(a, b);
  Outcome o = outcome_of(a);
  heap_release();
  return o;
}

TEST(ValueCopy, ConcatenationsLeaveTheHeapAsThePlainRulesDo) {
  for (size_t head : {0, 1, 3, 7, 16, 40, 63, 64, 65, 120, 200}) {
    for (size_t spare : {1, 2, 4, 8, 60, 64, 68, 100}) {
      for (size_t tail : {0, 1, 4, 5, 17, 33, 64, 65, 90}) {
        for (Kind kind : {Kind::kWord, Kind::kDue, Kind::kNone}) {
          for (bool last : {false, true}) {
            const size_t capacity = head == 0 && spare == 1 ? 0 : round_up4(head + spare);
            std::ostringstream where;
            where << "head " << head << ", capacity " << capacity << ", tail " << tail << ", kind "
                  << static_cast<int>(kind) << (last ? ", last" : "");
            const Outcome real = run_concat(head, capacity, tail, kind, last, real_concat);
            const Outcome model = run_concat(head, capacity, tail, kind, last, model_concat);
            if (!same_outcome(real, model, where.str())) return;
          }
        }
      }
    }
  }
}

}  // namespace
