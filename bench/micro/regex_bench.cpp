// The regex matcher on typical record texts.
#include <benchmark/benchmark.h>

#include <string>

#include "regex/regex.h"
#include "runtime/runtime.h"

using namespace quib;

static void BM_SearchRegex(benchmark::State& state, const char* pattern) {
  static bool started = false;
  if (!started) {
    init_runtime(30720);
    started = true;
  }
  std::string compiled = compile_regex(pattern);
  const char* subjects[] = {"alpha 123 45.6 bravo 12 charlie", "quebec 999 1.0 sierra 96 zulu",
                            "harbor 17 0.5 marble 3 river"};
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(search_regex(subjects[i], compiled.c_str()));
    i = (i + 1) % 3;
  }
}
BENCHMARK_CAPTURE(BM_SearchRegex, literal, "ar");
BENCHMARK_CAPTURE(BM_SearchRegex, anchored_class, "^1[0-9]*$");
BENCHMARK_CAPTURE(BM_SearchRegex, star_class, "[a-z]*o [0-9]+");
BENCHMARK_CAPTURE(BM_SearchRegex, literal_run_then_class, "ar[a-z]");
BENCHMARK_CAPTURE(BM_SearchRegex, escaped_literal, "o\\t");
