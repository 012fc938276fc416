// sub, gsub and match. Each takes its arguments off the evaluation stack,
// leaves its result in @@RV@@ and never changes its target.
#include "regex/substitute.h"

#include <cstring>

#include "builtins/arguments.h"
#include "exec/eval_stack.h"
#include "regex/literal_search.h"
#include "regex/regex.h"
#include "regex/replace_all.h"
#include "runtime/array.h"
#include "runtime/fast_paths.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace quib {

namespace {

// The arguments of one call, in source order.
struct Arguments {
  static constexpr int kMost = 3;
  const Value* value[kMost] = {};
  int count = 0;
};

// Pops every argument down to and including the argument marker, so the
// depth is back where it was before the call whatever the number of
// arguments. Arguments beyond the first kMost are dropped.
Arguments take_arguments() {
  static_assert(Arguments::kMost == 3);
  // The first arguments are the last entries popped: keep the latest three.
  StackEntry first = kArgumentMarker, second = kArgumentMarker, third = kArgumentMarker;
  int n = 0;
  for (;;) {
    StackEntry e = builtin_pop();
    if (e == kArgumentMarker || n == kEvalStackSize) break;
    third = second;
    second = first;
    first = e;
    ++n;
  }
  Arguments args;
  args.count = n < Arguments::kMost ? n : Arguments::kMost;
  args.value[0] = entry_value(first);
  args.value[1] = entry_value(second);
  args.value[2] = entry_value(third);
  return args;
}

// The usual call, three arguments right above their marker: takes them and
// the marker in one step and leaves the depth where the pops would leave
// it. Takes nothing from any other call.
bool take_three_arguments(StackEntry taken[3]) {
  const int depth = eval_depth;
  // Below depth 1 the pops read a marker without looking at the stack.
  if (depth < 4 || (depth > 4 && eval_stack[depth - 4] != kArgumentMarker)) return false;
  const StackEntry* top = eval_stack + depth;
  const StackEntry first = top[-3], second = top[-2], third = top[-1];
  if ((first == kArgumentMarker) | (second == kArgumentMarker) | (third == kArgumentMarker))
    return false;
  taken[0] = first;
  taken[1] = second;
  taken[2] = third;
  eval_depth = depth - 4;
  return true;
}

// A missing argument, or one without text, reads as the empty text.
// The last argument may be a field lent where it lies.
const char* text_arg(const Arguments& args, int i) {
  return i < args.count ? argument_text_in_place(args.value[i]) : "";
}
// The VALUE of an entry that take_three_arguments took: not the argument
// marker, though it may be the redirection's.
const Value* taken_value(StackEntry e) {
  return e == kRedirectMarker ? nullptr : deref<Value>(static_cast<Ref>(e));
}
const char* entry_text(StackEntry e) {
  const Value* v = taken_value(e);
  return v ? text_of(v) : "";
}

// The target's length is kNotMeasured until someone measures it; a field
// lent where it lies comes with its length.
constexpr size_t kNotMeasured = ~size_t{0};

struct Substitution {
  const char* pattern;
  const char* replacement;
  const char* target;
  size_t target_length = kNotMeasured;
};

size_t target_length(const Substitution& sub) {
  return sub.target_length != kNotMeasured ? sub.target_length : std::strlen(sub.target);
}

// Without a third argument the target is the current record, $0. Out of
// line, so that the usual call below keeps few registers.
[[gnu::noinline]] Substitution substitution_arguments_popped() {
  Arguments args = take_arguments();
  Substitution sub;
  sub.pattern = text_arg(args, 0);
  sub.replacement = text_arg(args, 1);
  if (args.count >= 3) {
    sub.target = text_arg(args, 2);
  } else {
    sub.target = text_of(array_element(field_array, zero_value));
  }
  return sub;
}

Substitution substitution_arguments() {
  StackEntry three[3];
  if (kFastPaths && take_three_arguments(three)) {
    // Only the target, the last of the three, can be a lent field.
    const char* pattern = entry_text(three[0]);
    const char* replacement = entry_text(three[1]);
    const Value* target = taken_value(three[2]);
    if (const char* lent = lent_text_for(target)) return {pattern, replacement, lent, lent_length};
    return {pattern, replacement, argument_text(target)};
  }
  return substitution_arguments_popped();
}

// Kept between calls so that a substitution allocates nothing once warm;
// it grows as needed, so a result is bounded only by memory.
WorkArea shared_work_area;

WorkArea& work_area() {
  shared_work_area.clear();
  return shared_work_area;
}

// Whether `text` lies in the block of `v`'s text, which a store into `v`
// overwrites.
bool inside_text_of(const Value* v, const char* text) {
  if (!v->text) return false;
  const char* block = text_at(v->text);
  return text >= block && text < block + heap_text_capacity(v->text);
}

// sub of a pattern that only ever matches one fixed string: its first
// occurrence is the first match, found by byte search.
void substitute_first_literal(const char* t, const LiteralPattern& literal,
                              const char* replacement) {
  const size_t length = std::strlen(t);
  const char* at = find_first_literal(t, length, literal);
  unset_subject_start();
  Value* result = rv_value();
  if (!at) {
    store_text(result, t, length);
    return;
  }
  const size_t before = static_cast<size_t>(at - t);
  const size_t replacement_length = std::strlen(replacement);
  if (kFastPaths && replacement_length == literal.length && !inside_text_of(result, replacement)) {
    // A result as long as the target: the target stored as it is, which
    // takes the same room, and the replacement written over the match.
    store_text(result, t, length);
    std::memcpy(text_at(result->text) + before, replacement, replacement_length);
    return;
  }
  WorkArea& work = work_area();
  work.append(t, before);
  work.append(replacement, replacement_length);
  work.append(at + literal.length, length - before - literal.length);
  store_text(result, work.data(), work.size());
}

}  // namespace

void builtin_sub() {
  Substitution sub = substitution_arguments();
  const char* t = sub.target;
  LiteralPattern literal;
  if (kFastPaths && read_literal_pattern(sub.pattern, &literal)) {
    substitute_first_literal(t, literal, sub.replacement);
    return;
  }
  unset_subject_start();
  for (const char* i = t; *i; ++i) {
    const char* e = match_at(i, sub.pattern);
    if (!e) continue;
    WorkArea& work = work_area();
    work.append(t, static_cast<size_t>(i - t));
    work.append(sub.replacement, std::strlen(sub.replacement));
    work.append(e, std::strlen(e));
    unset_subject_start();
    store_text(rv_value(), work.data(), work.size());
    return;
  }
  unset_subject_start();
  store_text(rv_value(), t);
}

namespace {
// gsub of a one-byte pattern by a one-byte replacement: every `from` of the
// target turned into `to`, a result as long as the target.
[[gnu::always_inline]] inline void swap_every_byte(const Substitution& sub, char from, char to) {
  const char* t = sub.target;
  const size_t length = target_length(sub);
  Value* result = rv_value();
  if (result->text && fits_in_place(result->text, length) && !inside_text_of(result, t)) {
    // The block keeps its place, as store_text would keep it: the result
    // is written straight into it, and its marks forgotten.
    char* out = text_at(result->text);
    swap_bytes(t, length, from, to, out);
    out[length] = '\0';
    forget_text_kind(result->text);
  } else {
    // The target is stored as it is, taking the same room, and its bytes
    // are swapped where they lie.
    store_text(result, t, length);
    char* out = text_at(result->text);
    swap_bytes(out, length, from, to, out);
  }
  unset_subject_start();
}

[[gnu::noinline]] void gsub_by_pattern(const Substitution& sub);
}  // namespace

void builtin_gsub() {
  Substitution sub = substitution_arguments();
  // A pattern of one plain byte is the literal of that byte, and the usual
  // one: it is seen here without reading the pattern as a whole.
  const auto first = static_cast<unsigned char>(sub.pattern[0]);
  if (kFastPaths && is_plain_literal(first) && !sub.pattern[1] && sub.replacement[0] &&
      !sub.replacement[1]) {
    swap_every_byte(sub, static_cast<char>(first), sub.replacement[0]);
    return;
  }
  gsub_by_pattern(sub);
}

namespace {
// Every other gsub: a literal found by byte search, or the matcher.
[[gnu::noinline]] void gsub_by_pattern(const Substitution& sub) {
  const char* t = sub.target;
  WorkArea& work = work_area();
  LiteralPattern literal;
  if (read_literal_pattern(sub.pattern, &literal)) {
    const size_t length = target_length(sub);
    Value* result = rv_value();
    if (kFastPaths && swaps_one_byte(literal, sub.replacement)) {
      swap_every_byte(sub, literal.bytes[0], sub.replacement[0]);
      return;
    }
    const bool found = replace_literal(t, length, literal, sub.replacement, work);
    unset_subject_start();
    store_text(result, found ? work.data() : t, found ? work.size() : length);
    return;
  }
  unset_subject_start();
  const bool found = replace_matches(t, sub.pattern, sub.replacement, work);
  if (found) {
    store_text(rv_value(), work.data(), work.size());
  } else {
    store_text(rv_value(), t);
  }
}

}  // namespace

void builtin_match() {
  Arguments args = take_arguments();
  const char* s = text_arg(args, 0);
  const char* pattern = text_arg(args, 1);
  float start = 0;
  float length = 0;
  unset_subject_start();
  for (const char* i = s; *i; ++i) {
    const char* e = match_at(i, pattern);
    if (e) {
      start = static_cast<float>(i - s + 1);
      length = static_cast<float>(e - i);
      break;
    }
  }
  unset_subject_start();
  if (Symbol* rstart = lookup_symbol("RSTART")) set_number(symbol_value(rstart), start);
  if (Symbol* rlength = lookup_symbol("RLENGTH")) set_number(symbol_value(rlength), length);
  set_number(rv_value(), start);
}

}  // namespace quib
