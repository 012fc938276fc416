// Hot units of record handling: reading records, splitting fields.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "records/fields.h"
#include "records/record_reader.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

using namespace quib;

namespace {
// The static path doubles as the mark that the sample exists: the first call writes the 200000
// lines, later calls return the name at once.
const char* data_file() {
  static std::string path;
  if (path.empty()) {
    path = "/tmp/quib-bench-records.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    for (int i = 0; i < 200000; ++i)
      std::fprintf(f, "alpha %d %d.%d bravo %d charlie\n", i % 1000, i % 997, i % 10, i % 97);
    std::fclose(f);
  }
  return path.c_str();
}

// The benchmark library may call a benchmark function several times while it settles the iteration
// count, so the flag keeps the runtime from being set up twice.
void start() {
  static bool started = false;
  if (started) return;
  started = true;
  init_runtime(30720);
  one_value = set_number(new_value(), 1);
  store_text(symbol_value(fs_symbol), " \t");
  store_text(symbol_value(rs_symbol), "\n");
  init_fields();
}
}  // namespace

static void BM_NextRecordAndClear(benchmark::State& state) {
  start();
  open_input(data_file());
  reset_input_counters();
  for (auto _ : state) {
    // A nonzero result is taken as the end of the input: the file is reopened and this iteration
    // clears no fields.
    if (next_record() != 0) {
      open_input(data_file());
      reset_input_counters();
      continue;
    }
    clear_fields();
  }
}
BENCHMARK(BM_NextRecordAndClear);

static void BM_ReadRecordOnly(benchmark::State& state) {
  start();
  open_input(data_file());
  reset_input_counters();
  for (auto _ : state) {
    if (read_record() < 0) {
      open_input(data_file());
      reset_input_counters();
    }
  }
}
BENCHMARK(BM_ReadRecordOnly);
