#include "runtime/value.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/exit.h"
#include "runtime/limits.h"
#include "runtime/number_text.h"

namespace quib {

Value* new_value() {
  Ref r = heap_alloc_record(sizeof(Value));
  if (!r) fatal_error(kMsgOutOfMemoryValue);
  return deref<Value>(r);
}

void store_text(Value* v, const char* text, size_t length) {
  // Most new texts fit the block the VALUE already has (counters, fields of
  // similar records); memmove also covers a source inside that block.
  if (v->text && length < heap_text_capacity(v->text) &&
      length + 64 >= heap_text_capacity(v->text)) {
    char* dest = text_at(v->text);
    std::memmove(dest, text, length);
    dest[length] = '\0';
    forget_text_kind(v->text);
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

void store_text(Value* v, const char* text) { store_text(v, text, std::strlen(text)); }

void release_text(Value* v) {
  heap_free_text(v->text);
  v->text = 0;
}

size_t format_number(float x, char* out) { return format_fixed6(x, out); }

namespace {
// The block store_text would leave a VALUE with for a text of `length`
// bytes, its bytes not written: the same in-place rule, so a number takes
// the same space whether its text is written now or later.
void reserve_text(Value* v, size_t length) {
  if (v->text && length < heap_text_capacity(v->text) &&
      length + 64 >= heap_text_capacity(v->text)) {
    return;
  }
  Ref block = heap_resize_text(v->text, length + 1);
  if (!block) fatal_error(kMsgOutOfMemory);
  v->text = block;
}
}  // namespace

Value* set_number(Value* v, float x) {
  const size_t length = fixed6_length(x);
  if (length == 0) {
    char buffer[64];
    store_text(v, buffer, format_number(x, buffer));
    // "%f" of a finite number is digits with a period and maybe a minus
    // sign; only infinities and NaNs come out as words.
    mark_text_numeric(v->text, std::isfinite(x));
    v->number = x;
    return v;
  }
  reserve_text(v, length);
  text_at(v->text)[0] = '\0';
  // The heap's own state is the low byte; every mark of the VALUE layer is
  // replaced.
  uint16_t& marks = heap_text_marks(v->text);
  marks = static_cast<uint16_t>((marks & 0xFF) | kMarkNumericKnown | kMarkNumeric |
                                kMarkNumberTextDue | (length - 8) << kDueLengthShift);
  v->number = x;
  return v;
}

void copy_due_number(Value* target, const Value* source) {
  const uint16_t due = heap_text_marks(source->text);
  reserve_text(target, 8 + (due >> kDueLengthShift));
  text_at(target->text)[0] = '\0';
  uint16_t& marks = heap_text_marks(target->text);
  marks = static_cast<uint16_t>((marks & 0xFF) | (due & 0xFF00));
  target->number = source->number;
}

void write_due_number_text(const Value* v) {
  char buffer[64];
  const size_t length = format_number(v->number, buffer);
  const Ref block = v->text;
  // The block was made large enough when the number was set.
  std::memcpy(text_at(block), buffer, length + 1);
  heap_text_marks(block) =
      static_cast<uint16_t>(heap_text_marks(block) & ~(kMarkNumberTextDue | kDueLengthBits));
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

void scan_number(Value* v) {
  if (!v->text) {
    scan_number_from(v, "");
    return;
  }
  // As scan_number_from, but the VALUE's own text learns whether it looks
  // numeric on the way.
  const char* text = text_of(v);
  // A numeric text starts with a sign, a digit or a period: most words show
  // at their first character that they are not numbers.
  const char first = text[0];
  if ((first < '0' || first > '9') && first != '.' && first != '+' && first != '-') {
    mark_text_numeric(v->text, false);
    return;
  }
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
