#include "runtime/value.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/exit.h"
#include "runtime/fast_paths.h"
#include "runtime/limits.h"
#include "runtime/number_text.h"
#include "runtime/text_bytes.h"

namespace quib {

using namespace value_marks;

Value* new_value() {
  Ref r = heap_alloc_record(sizeof(Value));
  if (!r) fatal_error(kMsgOutOfMemoryValue);
  return deref<Value>(r);
}

namespace {

// store_text when the VALUE's block does not fit the text. Kept out of line
// so that the in-place path, the common one, needs no stack frame.
[[gnu::noinline]] void store_text_resized(Value* v, const char* text, size_t length) {
  if (kFastPaths) {
    // The heap writes the text as it resizes, reading it before it frees
    // any space the text may lie in.
    const Ref block = heap_resize_text_to(v->text, text, length);
    if (!block) fatal_error(kMsgOutOfMemory);
    v->text = block;
    forget_text_kind(block);
    return;
  }
  // A text taken from the VALUE's own block must be saved first: resizing
  // may move the block and reuse the old space.
  char small[256];
  char* saved = nullptr;
  if (v->text) {
    const char* own = text_at(v->text);
    if (text >= own && text <= own + std::strlen(own)) {
      saved = length < sizeof small ? small : static_cast<char*>(std::malloc(length + 1));
      std::memcpy(saved, text, length);
      text = saved;
    }
  }
  Ref block = heap_resize_text(v->text, length + 1);
  if (!block) fatal_error(kMsgOutOfMemory);
  v->text = block;
  char* dest = text_at(block);
  std::memcpy(dest, text, length);
  dest[length] = '\0';
  forget_text_kind(block);
  if (saved != small) std::free(saved);
}

// The in-place store of `length` bytes; a move, since the text may come
// from this very block.
inline void store_text_in_place(Ref block, const char* text, size_t length) {
  char* dest = text_at(block);
  move_bytes(dest, text, length);
  dest[length] = '\0';
  forget_text_kind(block);
}
// Long texts call memmove before the terminator is written; apart, they
// leave the short ones a path without calls or a frame.
[[gnu::noinline]] void store_long_text_in_place(Ref block, const char* text, size_t length) {
  store_text_in_place(block, text, length);
}

}  // namespace

void store_text(Value* v, const char* text, size_t length) {
  const Ref block = v->text;
  if (!block || !fits_in_place(block, length)) [[unlikely]] {
    store_text_resized(v, text, length);
    return;
  }
  if (length > 64) [[unlikely]] {
    store_long_text_in_place(block, text, length);
    return;
  }
  store_text_in_place(block, text, length);
}

namespace {
// copy_text the plain way, for whatever the in-place path does not cover.
[[gnu::noinline]] void copy_text_resized(Value* target, Ref from, size_t length) {
  // Measured whole when the block held no terminator.
  if (length == heap_text_capacity(from)) length = std::strlen(text_at(from));
  store_text(target, text_at(from), length);
  copy_text_kind(target->text, from);
}
}  // namespace

void copy_text(Value* target, const Value* source) {
  // Offsets held wide: the 16-bit Refs would be widened again at each use.
  const size_t from = source->text;
  const char* text = text_at(static_cast<Ref>(from));
  // A text ends inside its own block, so it is measured without reading
  // past the block.
  const size_t capacity = heap_text_capacity(static_cast<Ref>(from));
  const size_t length = text_length_within(text, capacity);
  const size_t block = target->text;
  // A VALUE copied onto itself takes the plain path too, which reads and
  // writes the one block as store_text does.
  if (!block || block == from || length == capacity ||
      !fits_in_place(static_cast<Ref>(block), length)) [[unlikely]] {
    copy_text_resized(target, static_cast<Ref>(from), length);
    return;
  }
  // The marks first, so that the move, the only call, comes last: the
  // target's kind is forgotten and the source's taken, as store_text then
  // copy_text_kind leave them.
  uint16_t& marks = heap_text_marks(static_cast<Ref>(block));
  marks = static_cast<uint16_t>((marks & ~(kKind | kNumberTextDue | kDueLengthBits)) |
                                (heap_text_marks(static_cast<Ref>(from)) & kKind));
  // The terminator moves with the bytes.
  move_bytes(text_at(static_cast<Ref>(block)), text, length + 1);
}

void store_text(Value* v, const char* text) { store_text(v, text, std::strlen(text)); }

void release_text(Value* v) {
  const Ref block = v->text;
  v->text = 0;
  heap_free_text(block);
}

size_t format_number(float x, char* out) {
  if (!kFastPaths) {
    const int n = std::snprintf(out, 64, "%f", static_cast<double>(x));
    return n < 0 ? 0 : static_cast<size_t>(n);
  }
  return format_fixed6(x, out);
}

[[gnu::noinline]] void reserve_text_resized(Value* v, size_t length) {
  Ref block = heap_resize_text(v->text, length + 1);
  if (!block) fatal_error(kMsgOutOfMemory);
  v->text = block;
}

namespace {
// Whether x's due text has the length of the due text `v` holds now: then
// the block and its marks stay as they are.
bool keeps_due_length(const Value* v, float x) {
  if (!v->text) return false;
  const uint16_t marks = heap_text_marks(v->text);
  return (marks & kNumberTextDue) &&
         keeps_fixed6_length(v->number, 8 + (marks >> kDueLengthShift), x);
}
}  // namespace

namespace {
// Gives `v` the due text of its number, of `length` bytes: the block that
// store_text of the text would leave, its first byte the terminator.
inline void make_number_text_due(Value* v, size_t length) {
  reserve_text(v, length);
  text_at(v->text)[0] = '\0';
  // The heap's own state is the low byte; every mark of the VALUE layer is
  // replaced.
  uint16_t& marks = heap_text_marks(v->text);
  marks = static_cast<uint16_t>((marks & kHeapState) | kNumericKnown | kNumeric | kNumberTextDue |
                                (length - 8) << kDueLengthShift);
}
}  // namespace

Value* set_number(Value* v, float x) {
  if (kFastPaths) {
    // Sums, counts and lengths mostly keep their number of digits.
    if (keeps_due_length(v, x)) {
      v->number = x;
      return v;
    }
    // Whole numbers, the most common, tell their text's length by a few
    // compares.
    size_t length = whole_fixed6_length(x);
    if (!length) length = fixed6_length(x);
    if (length) {
      make_number_text_due(v, length);
      v->number = x;
      return v;
    }
  }
  // The plain machine writes every number's text at once.
  char buffer[64];
  store_text(v, buffer, format_number(x, buffer));
  // "%f" of a finite number is digits with a period and maybe a minus
  // sign; only infinities and NaNs come out as words.
  mark_text_numeric(v->text, std::isfinite(x));
  v->number = x;
  return v;
}

Value* new_text_value(const char* text, size_t length) {
  Value* v = new_value();
  if (!kFastPaths) {
    store_text(v, text, length);
    return v;
  }
  // A VALUE without text takes a block of the text's size; a new block
  // carries no marks.
  const Ref block = heap_alloc_text(length + 1);
  if (!block) fatal_error(kMsgOutOfMemory);
  char* dest = text_at(block);
  move_bytes(dest, text, length);
  dest[length] = '\0';
  v->text = block;
  return v;
}

namespace {
// new_value and then set_number of x, whose due text has `length` bytes:
// a block of that size, since the VALUE has none.
Value* new_due_number_value(float x, size_t length) {
  Value* v = new_value();
  const Ref block = heap_alloc_text(length + 1);
  if (!block) fatal_error(kMsgOutOfMemory);
  text_at(block)[0] = '\0';
  heap_text_marks(block) =
      static_cast<uint16_t>((heap_text_marks(block) & kHeapState) | kNumericKnown | kNumeric |
                            kNumberTextDue | (length - 8) << kDueLengthShift);
  v->text = block;
  v->number = x;
  return v;
}
}  // namespace

Value* new_number_value(float x) {
  if (kFastPaths) {
    if (const size_t length = whole_fixed6_length(x)) return new_due_number_value(x, length);
  }
  return set_number(new_value(), x);
}

Value* new_count_value(uint32_t count) {
  if (kFastPaths) return new_due_number_value(static_cast<float>(count), decimal_digits(count) + 7);
  return set_number(new_value(), static_cast<float>(count));
}

namespace {
// Makes `block` hold a due number text whose marks (and length) `due` gives.
void mark_number_text_due(Ref block, uint16_t due) {
  uint16_t& marks = heap_text_marks(block);
  marks = static_cast<uint16_t>((marks & kHeapState) | (due & kAll));
  text_at(block)[0] = '\0';
}
[[gnu::noinline]] void copy_due_number_resized(Value* target, uint16_t due, size_t length) {
  reserve_text_resized(target, length);
  mark_number_text_due(target->text, due);
}
}  // namespace

void copy_due_number(Value* target, const Value* source) {
  const uint16_t due = heap_text_marks(source->text);
  const size_t length = 8 + (due >> kDueLengthShift);
  target->number = source->number;
  // Calls only as the last step, so the common in-place copy needs no frame.
  if (!target->text || !fits_in_place(target->text, length)) [[unlikely]] {
    copy_due_number_resized(target, due, length);
    return;
  }
  mark_number_text_due(target->text, due);
}

namespace {
// looks_numeric, with the texts that show at their first byte that they
// are not numbers (most words) answered without a call.
[[gnu::always_inline]] inline bool looks_numeric_quickly(const char* text) {
  const char first = text[0];
  if ((first < '0' || first > '9') && first != '.' && first != '+' && first != '-') return false;
  return looks_numeric(text);
}

// copy_text_twice_in_place once its three blocks are known to be distinct
// and the source's text not due.
[[gnu::always_inline]] inline bool copy_plain_text_twice(Value* through, Value* target,
                                                         const Value* source, Ref from, Ref first,
                                                         Ref second, uint16_t source_marks) {
  const char* text = text_at(from);
  const size_t capacity = heap_text_capacity(from);
  const size_t length = text_length_within(text, capacity);
  // A length that fits both blocks is below their capacities, so through's
  // copy measures the same length where the second copy reads it.
  if (length == capacity || !fits_in_place(first, length) || !fits_in_place(second, length))
    return false;
  // value_looks_numeric of the source, its text not due.
  if (!(source_marks & kNumericKnown)) mark_text_numeric(from, looks_numeric_quickly(text));
  // The kind found for the source passes to both copies, as copy_text
  // passes it; their other marks are forgotten.
  const uint16_t kind = heap_text_marks(from) & kKind;
  through->number = source->number;
  uint16_t& first_marks = heap_text_marks(first);
  first_marks =
      static_cast<uint16_t>((first_marks & ~(kKind | kNumberTextDue | kDueLengthBits)) | kind);
  move_bytes(text_at(first), text, length + 1);
  target->number = source->number;
  uint16_t& second_marks = heap_text_marks(second);
  second_marks =
      static_cast<uint16_t>((second_marks & ~(kKind | kNumberTextDue | kDueLengthBits)) | kind);
  move_bytes(text_at(second), text, length + 1);
  return true;
}
}  // namespace

bool copy_text_twice_in_place(Value* through, Value* target, const Value* source) {
  const Ref from = source->text;
  const Ref first = through->text;
  const Ref second = target->text;
  // Three blocks of their own; any other case takes the plain way.
  if (!three_own_blocks(from, first, second)) return false;
  const uint16_t source_marks = heap_text_marks(from);
  if (source_marks & kNumberTextDue) return false;
  return copy_plain_text_twice(through, target, source, from, first, second, source_marks);
}

bool copy_value_twice_in_place(Value* through, Value* target, const Value* source) {
  const Ref from = source->text;
  const Ref first = through->text;
  const Ref second = target->text;
  if (!three_own_blocks(from, first, second)) return false;
  const uint16_t source_marks = heap_text_marks(from);
  if (source_marks & kNumberTextDue) return copy_due_number_twice_in_place(through, target, source);
  return copy_plain_text_twice(through, target, source, from, first, second, source_marks);
}

void write_due_number_text(const Value* v) {
  char buffer[64];
  const size_t length = format_number(v->number, buffer);
  const Ref block = v->text;
  // The block was made large enough when the number was set.
  std::memcpy(text_at(block), buffer, length + 1);
  heap_text_marks(block) =
      static_cast<uint16_t>(heap_text_marks(block) & ~(kNumberTextDue | kDueLengthBits));
}

bool looks_numeric(const char* text) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  bool digit = false;
  for (; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      digit = true;
    } else if (*p != '.') {
      return false;
    }
  }
  return digit;
}

namespace {

constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                  1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// Short decimal texts, the common case of fields, are read without strtof:
// with at most 7 significant digits and 10 decimals, both the digits and
// the power of ten are exact floats, and one IEEE division rounds their
// quotient exactly as strtof rounds the decimal. Returns where the number
// ends, or null to let strtof decide.
const char* scan_decimal_carefully(const char* p, float* out) {
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  uint32_t digits = 0;
  int significant = 0, decimals = 0;
  bool seen_digit = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    seen_digit = true;
    if (digits == 0 && *p == '0') continue;
    if (++significant > 7) return nullptr;
    digits = digits * 10 + static_cast<uint32_t>(*p - '0');
  }
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p) {
      seen_digit = true;
      if (++decimals > 10) return nullptr;
      if (digits == 0 && *p == '0') continue;
      if (++significant > 7) return nullptr;
      digits = digits * 10 + static_cast<uint32_t>(*p - '0');
    }
  }
  // strtof reads no further than a second period; anything else goes to it.
  if (!seen_digit || (*p != '\0' && *p != '.')) return nullptr;
  float x = static_cast<float>(digits) / kPowersOfTen[decimals];
  *out = negative ? -x : x;
  return p;
}

// The same, reading a text of at most 7 digits in one pass; longer ones (or
// ones with leading zeros past that) take the careful count.
const char* scan_short_decimal(const char* text, float* out) {
  if (!kFastPaths) return nullptr;  // every number is read by strtof
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  uint32_t digits = 0;
  const char* q = p;
  for (; static_cast<unsigned>(*q - '0') < 10; ++q)
    digits = digits * 10 + static_cast<uint32_t>(*q - '0');
  const char* const whole_end = q;
  const char* fraction = q;
  if (*q == '.') {
    fraction = ++q;
    for (; static_cast<unsigned>(*q - '0') < 10; ++q)
      digits = digits * 10 + static_cast<uint32_t>(*q - '0');
  }
  const long count = (whole_end - p) + (q - fraction);
  if (count > 7) return scan_decimal_carefully(text, out);
  if (count == 0 || (*q != '\0' && *q != '.')) return nullptr;
  const float x = static_cast<float>(digits) / kPowersOfTen[q - fraction];
  *out = negative ? -x : x;
  return q;
}

}  // namespace

bool scan_float(const char* text, float* out) {
  if (scan_short_decimal(text, out)) return true;
  char* end = nullptr;
  float x = std::strtof(text, &end);
  if (end == text) return false;
  *out = x;
  return true;
}

void scan_number_fully(Value* v) {
  if (!v->text) {
    scan_number_from(v, "");
    return;
  }
  // As scan_number_from, but the VALUE's own text learns whether it looks
  // numeric on the way. Its first byte may start a number (scan_number saw
  // to that, and a due number text always does).
  const char* text = text_of(v);
  float x;
  const char* end = scan_short_decimal(text, &x);
  if (end && *end == '\0') {
    v->number = x;
    mark_text_numeric(v->text, true);
    return;
  }
  const bool numeric = looks_numeric(text);
  mark_text_numeric(v->text, numeric);
  if (numeric && scan_float(text, &x)) v->number = x;
}

void scan_number_from(Value* v, const char* text) {
  float x;
  // A short decimal that makes up the whole text is numeric by
  // construction; anything else is tested and read the long way.
  const char* end = scan_short_decimal(text, &x);
  if (end && *end == '\0') {
    v->number = x;
    return;
  }
  if (!looks_numeric(text)) return;
  if (scan_float(text, &x)) v->number = x;
}

Value* copy_value(const Value* v) {
  const Value* source = v;
  Value* copy = new_value();
  if (source->text) {
    const char* text = text_of(source);
    size_t length = std::strlen(text);
    Ref block = heap_alloc_text(length + 1);
    if (!block) fatal_error(kMsgOutOfMemory);
    std::memcpy(text_at(block), text, length + 1);
    copy_text_kind(block, source->text);
    copy->text = block;
  } else {
    // A source without text is copied as the empty text.
    Ref block = heap_alloc_text(1);
    if (!block) fatal_error(kMsgOutOfMemory);
    text_at(block)[0] = '\0';
    copy->text = block;
  }
  copy->number = source->number;
  copy->owner = source->owner;
  return copy;
}

}  // namespace quib
