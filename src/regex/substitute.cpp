// sub, gsub and match. Each takes its arguments off the evaluation stack,
// leaves its result in @@RV@@ and never changes its target.
#include "regex/substitute.h"

#include <cstring>
#include <string>

#include "exec/eval_stack.h"
#include "regex/regex.h"
#include "runtime/array.h"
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
  StackEntry popped[kEvalStackSize];
  int n = 0;
  for (;;) {
    StackEntry e = builtin_pop();
    if (e == kArgumentMarker || n == kEvalStackSize) break;
    popped[n++] = e;
  }
  Arguments args;
  args.count = n < Arguments::kMost ? n : Arguments::kMost;
  for (int i = 0; i < args.count; ++i) args.value[i] = entry_value(popped[n - 1 - i]);
  return args;
}

// A missing argument, or one without text, reads as the empty text.
const char* text_arg(const Arguments& args, int i) {
  return i < args.count && args.value[i] ? text_of(args.value[i]) : "";
}

struct Substitution {
  const char* pattern;
  const char* replacement;
  const char* target;
};

// Without a third argument the target is the current record, $0.
Substitution substitution_arguments() {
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

// Kept between calls so that a substitution allocates nothing once warm;
// it grows as needed, so a result is bounded only by the data heap.
std::string& work_area() {
  static std::string work;
  work.clear();
  return work;
}

}  // namespace

void builtin_sub() {
  Substitution sub = substitution_arguments();
  unset_subject_start();
  const char* t = sub.target;
  for (const char* i = t; *i; ++i) {
    const char* e = match_at(i, sub.pattern);
    if (!e) continue;
    std::string& work = work_area();
    work.append(t, i);
    work.append(sub.replacement);
    work.append(e);
    unset_subject_start();
    store_text(rv_value(), work.data(), work.size());
    return;
  }
  unset_subject_start();
  store_text(rv_value(), t);
}

void builtin_gsub() {
  Substitution sub = substitution_arguments();
  unset_subject_start();
  const char* t = sub.target;
  std::string& work = work_area();
  bool found = false;
  const char* copied = t;  // everything before this is in the work area
  const char* i = t;
  set_subject_start(t);
  const int literal = first_literal(sub.pattern);
  while (*i) {
    if (literal >= 0) {
      i = std::strchr(i, literal);
      if (!i) break;
    }
    const char* e = match_at(i, sub.pattern);
    if (!e) {
      ++i;
      continue;
    }
    found = true;
    work.append(copied, i);
    work.append(sub.replacement);
    if (e == i) {
      // An empty match: keep the character here and move on, so that the
      // same empty match is not found again at the same place.
      work.push_back(*i);
      ++e;
    }
    copied = i = e;
  }
  unset_subject_start();
  if (found) {
    work.append(copied);
    store_text(rv_value(), work.data(), work.size());
  } else {
    store_text(rv_value(), t);
  }
}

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
