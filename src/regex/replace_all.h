// The text work of gsub: every match of a pattern in a text replaced, built
// into a work area. Two ways of finding the matches give the same result:
// attempts of the matcher at each position, and, for a pattern that only
// ever matches one fixed string, a byte search for that string.
#pragma once

#include <cstddef>
#include <cstring>

namespace quib {

/// A growable byte buffer, kept between calls so that a warm substitution
/// allocates nothing. Its size is bounded only by memory.
class WorkArea {
 public:
  WorkArea() = default;
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;
  ~WorkArea();

  void clear() { size_ = 0; }
  const char* data() const { return data_; }
  size_t size() const { return size_; }

  /// Room for `n` more bytes at the end, which now count as written.
  char* extend(size_t n) {
    // The first call always grows, so data_ is never null once written.
    if (size_ + n >= capacity_) grow(size_ + n + 1);
    char* at = data_ + size_;
    size_ += n;
    return at;
  }
  void append(const char* bytes, size_t n) { std::memcpy(extend(n), bytes, n); }

 private:
  void grow(size_t at_least);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

/// The fixed string that a compiled form matches, when it matches nothing
/// else and never the empty text.
struct LiteralPattern {
  static constexpr size_t kLongest = 64;
  char bytes[kLongest];
  size_t length;
};

/// True, with the string in `out`, if every element of the compiled form is
/// a literal byte that matches only itself and no element carries an
/// operator or is an anchor, a bracket expression or ".". Longer strings
/// than kLongest are refused too; they take the matcher's way.
bool read_literal_pattern(const char* compiled, LiteralPattern* out);

/// Where the first occurrence of the literal starts in the `length` bytes
/// of `text`, or null: the leftmost position where the matcher would find
/// the pattern.
const char* find_first_literal(const char* text, size_t length, const LiteralPattern& literal);

/// gsub by the matcher: attempts of match_at at each position of `text`,
/// left to right; after a match the next attempt starts where it ended, and
/// after an empty match one character further on. Returns whether anything
/// matched; only then is the whole result appended to `out`. Leaves the
/// matcher's subject start unset.
bool replace_matches(const char* text, const char* compiled, const char* replacement,
                     WorkArea& out);

/// The same result as replace_matches for a pattern that read_literal_pattern
/// accepted, found by byte search over the `text_length` bytes of `text`.
bool replace_literal(const char* text, size_t text_length, const LiteralPattern& literal,
                     const char* replacement, WorkArea& out);

/// Whether replace_literal's result for this pattern and replacement is as
/// long as the text: one byte for one byte. Then replace_literal_in_place
/// makes that result in the text's own `length` bytes, with `replacement`
/// the replacement's byte.
inline bool swaps_one_byte(const LiteralPattern& literal, const char* replacement) {
  return literal.length == 1 && replacement[0] && !replacement[1];
}
void replace_literal_in_place(char* text, size_t length, const LiteralPattern& literal,
                              char replacement);
/// Writes the `length` bytes of `text` to `out`, which is either the text
/// itself or bytes apart from it, with every `from` turned into `to`; no
/// terminator is written.
void swap_bytes(const char* text, size_t length, char from, char to, char* out);

}  // namespace quib
