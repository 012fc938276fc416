// The numbers of NR, FNR and NF, set after every record. Their texts are
// due numbers (see value.h): written only if the program reads them. A
// counter moves by one or not at all from one record to the next, so while
// its text stays due and keeps its length, setting it is a store of the
// number. The program may assign the counter in between: a number copied
// into the same block leaves it due, but with the length of that number's
// text. So the block must still carry the very marks the last count left,
// which say it is due and how long its text is; nothing else is trusted.
// A counter that no instruction names is never read nor assigned: it is set
// only where its text changes length, which is where its block changes.
#pragma once
#include <cstdint>

#include "runtime/fast_paths.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {

class CounterText {
 public:
  /// Gives `v` the number n and its "%f" text, exactly as set_number does.
  void set(Value* v, int64_t n) {
    // The due text's length is the number of digits plus 7: it stays while
    // a whole number stays within the same power of ten.
    // The range is tested first: it is empty while no block is known.
    if (kFastPaths && static_cast<uint64_t>(n - low_) < span_ && v->text == block_ &&
        due_marks_of(v) == marks_) {
      v->number = static_cast<float>(n);
      return;
    }
    set_slowly(v, n);
  }

  /// Says that no instruction names the counter's VALUE: its number and text
  /// are never read, so only a count whose text has another length (and so
  /// changes the heap) needs setting.
  void set_unnamed(bool unnamed = true) {
    unnamed_ = unnamed;
    unnamed_span_ = unnamed ? span_ : 0;
  }
  /// set, for the VALUE of `s`, left out where that VALUE is unnamed and
  /// the count's text keeps the length of the one set last.
  void count(const Symbol* s, int64_t n) {
    if (kFastPaths && static_cast<uint64_t>(n - low_) < unnamed_span_) return;
    set(symbol_value(s), n);
  }
  /// After count(s, n) of an unnamed counter: the first count from n on
  /// that needs setting again (n itself where none is skipped).
  int64_t quiet_end(int64_t n) const { return unnamed_span_ ? low_ + unnamed_span_ : n; }

 private:
  // A new due block, or a count whose text has another length.
  [[gnu::noinline]] void set_slowly(Value* v, int64_t n) {
    const float x = static_cast<float>(n);
    set_number(v, x);
    block_ = number_text_due(v) ? v->text : 0;
    marks_ = block_ ? due_marks_of(v) : DueMarks{0};
    low_ = 0;
    span_ = 0;
    // Up to 10^7 the float is n itself, so its text has n's digits.
    if (block_ && n >= 0 && n < 10000000) {
      int64_t high = 10;
      while (n >= high) high *= 10;
      low_ = high == 10 ? 0 : high / 10;
      span_ = static_cast<uint64_t>(high - low_);
    }
    unnamed_span_ = unnamed_ ? span_ : 0;
  }

  Ref block_ = 0;      // the block whose due text was set last
  DueMarks marks_{0};  // its marks then: due, with the text's length
  int64_t low_ = 0;    // the counts low_ .. low_ + span_ - 1 have texts
  uint64_t span_ = 0;  // of that length (none while span_ is 0)
  bool unnamed_ = false;
  uint64_t unnamed_span_ = 0;  // span_ while unnamed_, else 0
};

}  // namespace quib
