// Hot units of the runtime: number texts, numeric tests, arrays.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "runtime/array.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

using namespace quib;

namespace {
void start_runtime() {
  static bool started = false;
  if (!started) {
    init_runtime(30720);
    started = true;
  }
}
}  // namespace

static void BM_SetNumber(benchmark::State& state) {
  start_runtime();
  Value* v = new_value();
  float x = 0.5f;
  for (auto _ : state) {
    set_number(v, x);
    x += 1.25f;
    // Going back to 0.5 bounds the range, and up to 1e6 the steps of 1.25 are exact in a float, so
    // successive values differ.
    if (x > 1e6f) x = 0.5f;
    benchmark::DoNotOptimize(v->text);
  }
}
BENCHMARK(BM_SetNumber);

// The text of a number is written when first read: set and read it.
static void BM_SetNumberAndReadText(benchmark::State& state) {
  start_runtime();
  Value* v = new_value();
  float x = 0.5f;
  for (auto _ : state) {
    set_number(v, x);
    benchmark::DoNotOptimize(text_of(v));
    x += 1.25f;
    if (x > 1e6f) x = 0.5f;
  }
}
BENCHMARK(BM_SetNumberAndReadText);

static void BM_LooksNumericAndScan(benchmark::State& state) {
  start_runtime();
  Value* v = new_value();
  const char* texts[] = {"123", "45.6", "alpha", "-7.25", "0.000000", "999"};
  int i = 0;
  for (auto _ : state) {
    // One VALUE is reused for all the texts, so each must be stored before scan_number runs; the
    // timing includes that store.
    store_text(v, texts[i]);
    scan_number(v);
    benchmark::DoNotOptimize(v->number);
    i = (i + 1) % 6;
  }
}
BENCHMARK(BM_LooksNumericAndScan);

static void BM_ArrayElement50Keys(benchmark::State& state) {
  start_runtime();
  Symbol* a = install_symbol("bench_array", false);
  // The symbol is marked as an array before array_element is first called on it.
  a->kind = kKindArray;
  Value* keys[50];
  for (int i = 0; i < 50; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "word%d", i);
    keys[i] = new_value();
    store_text(keys[i], text);
    // Every key is looked up once here, outside the timing, so the loop below measures repeated
    // lookups.
    array_element(a, keys[i]);
  }
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(array_element(a, keys[i]));
    // 7 and 50 share no factor, so the steps 0, 7, ... 49, 6 reach all 50 keys before one repeats.
    i = (i + 7) % 50;
  }
}
BENCHMARK(BM_ArrayElement50Keys);
