// The texts of NR, FNR and NF, set after every record. A counter moves by
// one or not at all from one record to the next, so its text is kept and
// stepped instead of formatted anew; the VALUE's text is written only when
// it differs.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstring>

#include "runtime/value.h"

namespace quib {

class CounterText {
 public:
  /// Gives `v` the number x and its "%f" text, exactly as set_number does.
  void set(Value* v, float x) {
    const bool same_number = valid_ && x == number_;
    if (!same_number) {
      if (valid_ && x == number_ + 1 && x < 1e7f && number_ >= 0) {
        step();
      } else {
        length_ = format_number(x, text_);
      }
      number_ = x;
      valid_ = true;
    }
    v->number = x;
    // While the mark stands, the block holds the text written last: only
    // a changed number needs its bytes written, and no comparison.
    if (v->text && v->text == block_ && (heap_text_marks(block_) & kMarkCounterText)) {
      if (same_number) return;
      if (length_ < heap_text_capacity(block_)) {
        std::memcpy(text_at(block_), text_, length_ + 1);
        return;
      }
    }
    if (!v->text || std::strcmp(text_at(v->text), text_) != 0) store_text(v, text_, length_);
    mark_text_numeric(v->text, std::isfinite(x));
    heap_text_marks(v->text) = static_cast<uint16_t>(heap_text_marks(v->text) | kMarkCounterText);
    block_ = v->text;
  }

 private:
  // Adds one to the whole number in front of ".000000".
  void step() {
    size_t digits = length_ - 7;
    size_t i = digits;
    while (i > 0 && text_[i - 1] == '9') text_[--i] = '0';
    if (i > 0) {
      ++text_[i - 1];
    } else {
      std::memmove(text_ + 1, text_, length_ + 1);
      text_[0] = '1';
      ++length_;
    }
  }

  bool valid_ = false;
  Ref block_ = 0;  // the text block written last
  float number_ = 0;
  char text_[64];
  size_t length_ = 0;
};

}  // namespace quib
