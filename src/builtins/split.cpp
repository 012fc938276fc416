// split: a text cut into the elements 1, 2, ... of an array at the first
// character of a separator, with white space around elements dropped.
#include <cstdint>
#include <optional>

#include "builtins/arguments.h"
#include "builtins/builtins.h"
#include "runtime/array.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"

namespace quib {
namespace {

// Blank, tab, line feed, vertical tab, form feed and carriage return.
bool is_white(char c) {
  constexpr uint64_t kWhite = uint64_t{1} << ' ' | uint64_t{1} << '\t' | uint64_t{1} << '\n' |
                              uint64_t{1} << '\v' | uint64_t{1} << '\f' | uint64_t{1} << '\r';
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && (kWhite >> byte & 1);
}

const char* skip_white(const char* p) {
  while (is_white(*p)) ++p;
  return p;
}

// Cuts the text at `text`, up to its terminator, into the elements of the array that `a`
// names (only counts them without one), at the first character of
// `separator`'s text, and leaves the count in the return value.
void split_text(const char* text, const Value* a, const Value* separator) {
  const char c = argument_text(separator)[0];
  Symbol* array = a ? deref<Symbol>(a->owner) : nullptr;
  // Without an array the elements are only counted.
  std::optional<SplitList> elements;
  if (array) elements.emplace(array);
  // The arena never moves, and a text lent from the record buffer stays
  // there too, so the text stays put while elements are made.
  const char* p = text;
  int count = 0;
  while (true) {
    p = skip_white(p);
    if (*p == '\0') break;
    const char* q = p;
    if (*p != c) {
      // Up to and including the character followed by c or the end.
      do {
        ++q;
      } while (*q != '\0' && *q != c);
    }
    ++count;
    if (elements) elements->append(p, static_cast<size_t>(q - p));
    if (*q != '\0') ++q;  // past the separator
    p = skip_white(q);
    if (*p == '\0') break;
  }
  if (elements) elements->finish();
  set_number(rv_value(), static_cast<float>(count));
}

}  // namespace

void builtin_split() {
  StackEntry first = builtin_pop();
  StackEntry second = builtin_pop();
  StackEntry third = builtin_pop();
  if (third == kArgumentMarker) {
    split_text(argument_text(argument_of(second)), argument_of(first), symbol_value(fs_symbol));
  } else {
    const Value* s = argument_of(third);
    const Value* a = argument_of(second);
    const Value* separator = argument_of(first);
    take_argument_marker();
    split_text(argument_text(s), a, separator);
  }
}

// A lent text ends at its terminator, as the stored one would.
bool lent_split(const char* text, size_t, const Value* const* later, int count) {
  split_text(text, later[0], count > 1 ? later[1] : symbol_value(fs_symbol));
  return true;
}

}  // namespace quib
