// The regex matcher on typical record texts.
#include <benchmark/benchmark.h>

#include <string>

#include "regex/regex.h"
#include "runtime/runtime.h"

using namespace quib;

// Both benchmarks call this, and the library may enter each more than once, so the flag limits
// init_runtime to one run.
static void start_runtime_once() {
  static bool started = false;
  if (!started) {
    init_runtime(30720);
    started = true;
  }
}

static void BM_SearchRegex(benchmark::State& state, const char* pattern) {
  start_runtime_once();
  // Compiled ahead of the loop, so the timing covers the search and not the translation of the
  // pattern.
  std::string compiled = compile_regex(pattern);
  const char* subjects[] = {"alpha 123 45.6 bravo 12 charlie", "quebec 999 1.0 sierra 96 zulu",
                            "harbor 17 0.5 marble 3 river"};
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(search_regex(subjects[i], compiled.c_str()));
    // The 3 must match the number of subjects; cycling keeps one text from deciding the result.
    i = (i + 1) % 3;
  }
}
BENCHMARK_CAPTURE(BM_SearchRegex, literal, "ar");
BENCHMARK_CAPTURE(BM_SearchRegex, anchored_class, "^1[0-9]*$");
BENCHMARK_CAPTURE(BM_SearchRegex, star_class, "[a-z]*o [0-9]+");
BENCHMARK_CAPTURE(BM_SearchRegex, literal_run_then_class, "ar[a-z]");
// C++ turns the doubled backslash into one, so compile_regex receives three characters: o,
// backslash, t.
BENCHMARK_CAPTURE(BM_SearchRegex, escaped_literal, "o\\t");

// The same subjects as a field lent where it lies: its length known and
// the record buffer's padding after it.
static void BM_SearchRegexSized(benchmark::State& state, const char* pattern) {
  start_runtime_once();
  std::string compiled = compile_regex(pattern);
  const std::string subjects[] = {"alpha 123 45.6 bravo 12 charlie",
                                  "quebec 999 1.0 sierra 96 zulu", "harbor 17 0.5 marble 3 river"};
  std::string padded[3];
  // The size passed below comes from subjects, so the 64 NULs lie past the stated end: the first
  // text is 31 bytes long in a 95-byte string.
  for (int k = 0; k < 3; ++k) padded[k] = subjects[k] + std::string(64, '\0');
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        search_regex_sized(padded[i].c_str(), subjects[i].size(), compiled.c_str()));
    i = (i + 1) % 3;
  }
}
BENCHMARK_CAPTURE(BM_SearchRegexSized, literal, "ar");
BENCHMARK_CAPTURE(BM_SearchRegexSized, longer_literal, "marble");
