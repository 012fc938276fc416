// The dispatch loop on a small list: s += x, the body of a summing program,
// as its instructions run one by one and as the run plans them (one step).
#include <benchmark/benchmark.h>

#include "exec/executor.h"
#include "exec/opcodes.h"
#include "plan/steps.h"
#include "parser/emit.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

using namespace quib;

static void BM_RunSumList(benchmark::State& state) {
  const bool planned = state.range(0) != 0;
  init_runtime(30720);
  one_value = set_number(new_value(), 1);
  init_alias_table();
  Symbol* s = install_symbol("s", true);
  Value* x = set_number(new_value(), 3);
  // T := s; T += x; s := T, as a compound assignment translates.
  Symbol* t = new_temporary();
  emit(ASSIGN, op_symbol(t), op_value(symbol_value(s)));
  emit(ADD, op_value(symbol_value(t)), op_value(x));
  emit(COPY, op_value(symbol_value(s)), op_value(symbol_value(t)));
  set_number(symbol_value(s), 0);
  forget_planned_steps();
  if (planned) {
    const Instruction* lists[] = {main_head};
    plan_steps(lists, 1);
  }
  for (auto _ : state) run_list(main_head);
  benchmark::DoNotOptimize(symbol_value(s)->number);
}
BENCHMARK(BM_RunSumList)->Arg(0)->Arg(1);
