// cos, exp, log, sin and int: a non-numeric argument gives 0.
#include <cmath>
#include <cstdio>

#include "builtins/arguments.h"
#include "builtins/builtins.h"
#include "builtins/integer_bits.h"
#include "runtime/runtime.h"

namespace quib {
namespace {

// Computed in double precision, kept as a 32-bit float.
void apply_math(double (*function)(double)) {
  const Value* x = argument_of(builtin_pop());
  take_argument_marker();
  float result = 0;
  if (argument_looks_numeric(x))
    result = static_cast<float>(function(static_cast<double>(x->number)));
  set_number(rv_value(), result);
}

}  // namespace

void builtin_cos() {
  apply_math([](double x) { return std::cos(x); });
}
void builtin_exp() {
  apply_math([](double x) { return std::exp(x); });
}
void builtin_log() {
  apply_math([](double x) { return std::log(x); });
}
void builtin_sin() {
  apply_math([](double x) { return std::sin(x); });
}

void builtin_int() {
  const Value* x = argument_of(builtin_pop());
  take_argument_marker();
  Value* result = rv_value();
  if (!argument_looks_numeric(x)) {
    set_number(result, 0);
    return;
  }
  // The text is the plain decimal integer (3, not 3.000000).
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(to_int16(x->number)));
  store_text(result, text);
  float number = 0;
  scan_float(text, &number);
  result->number = number;
}

}  // namespace quib
