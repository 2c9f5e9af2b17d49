// What the operator's commands cost on schedules of growing size: the check
// of both files and the list of the next events (ten, and the most the list
// takes), each of which must answer well within 50 ms on 10,000 lines, and
// the list of 1,000 within 2 s on 1,000,000 (scripts/measure_memory.sh
// measures their memory on such a schedule).
#include <benchmark/benchmark.h>

#include "run/commands.h"
#include "schedule/bench_schedule.h"

namespace {

void BM_Check(benchmark::State& state) {
  zv::bench::ScheduleDir dir(state.range(0));
  dir.WriteSettings();
  size_t bytes = 0;
  for (auto _ : state) {
    // The report goes out a piece at a time, as the program writes it.
    bytes = 0;
    zv::CommandOutput out = zv::RunCheckCommand(
        dir.work(), /*strict=*/false, [&bytes](std::string_view text) { bytes += text.size(); });
    if (out.exitCode != 0) {
      state.SkipWithError("the generated files were refused");
      break;
    }
    bytes += out.out.size();
  }
  state.SetComplexityN(state.range(0));
  state.counters["output_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Check)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_List(benchmark::State& state) {
  zv::bench::ScheduleDir dir(state.range(0));
  dir.WriteSettings();
  const int count = static_cast<int>(state.range(1));
  for (auto _ : state) {
    zv::CommandOutput out = zv::RunListCommand(dir.work(), zv::HostClock(), count);
    if (out.exitCode != 0) {
      state.SkipWithError("the generated files were refused");
      break;
    }
    benchmark::DoNotOptimize(out.out.data());
  }
}
BENCHMARK(BM_List)
    ->Args({10, 10})
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->Args({10000, 1000})
    ->Args({1000000, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
