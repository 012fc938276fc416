// The numbers of NR, FNR and NF, set after every record. Their texts are
// due numbers (see value.h): written only if the program reads them. A
// counter moves by one or not at all from one record to the next, so while
// its text stays due and keeps its length, setting it is a store of the
// number. The program may assign the counter in between: a number copied
// into the same block leaves it due, but with the length of that number's
// text. So the block must still carry the very marks the last count left,
// which say it is due and how long its text is; nothing else is trusted.
#pragma once
#include <cstdint>

#include "runtime/fast_paths.h"
#include "runtime/value.h"

namespace quib {

class CounterText {
 public:
  /// Gives `v` the number n and its "%f" text, exactly as set_number does.
  void set(Value* v, int64_t n) {
    // The due text's length is the number of digits plus 7: it stays while
    // a whole number stays within the same power of ten.
    if (kFastPaths && block_ && v->text == block_ && due_marks_of(v) == marks_ && n >= low_ &&
        n < high_) {
      v->number = static_cast<float>(n);
      return;
    }
    const float x = static_cast<float>(n);
    set_number(v, x);
    block_ = number_text_due(v) ? v->text : 0;
    marks_ = block_ ? due_marks_of(v) : DueMarks{0};
    low_ = high_ = 0;
    // Up to 10^7 the float is n itself, so its text has n's digits.
    if (n >= 0 && n < 10000000) {
      high_ = 10;
      while (n >= high_) high_ *= 10;
      low_ = high_ == 10 ? 0 : high_ / 10;
    }
  }

 private:
  Ref block_ = 0;               // the block whose due text was set last
  DueMarks marks_{0};           // its marks then: due, with the text's length
  int64_t low_ = 0, high_ = 0;  // the counts whose texts have that length
};

}  // namespace quib
