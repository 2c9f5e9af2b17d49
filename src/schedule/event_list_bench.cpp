// Start-up cost of the event schedule: the expansion of ZVTIMER.CFG into
// EVENTS.TMP and the choice of the next event, for schedules of growing size.
#include <benchmark/benchmark.h>

#include "dos/text_file.h"
#include "platform/clock.h"
#include "schedule/bench_schedule.h"
#include "schedule/event_list.h"
#include "schedule/next_event.h"

namespace {

void BM_ExpandAndSelect(benchmark::State& state) {
  zv::bench::ScheduleDir dir(state.range(0));
  zv::FileFailure failure;
  for (auto _ : state) {
    if (zv::ExpandEventList(dir.work(), zv::HostClock().Read().seconds, zv::SystemFileReader(),
                            &failure) != zv::ExpandResult::Written ||
        zv::SelectNextEvent(dir.work(), zv::HostClock().Read().seconds, zv::SystemFileReader(),
                            &failure) != zv::SelectResult::Written) {
      state.SkipWithError("start-up failed");
      break;
    }
  }
  state.SetComplexityN(state.range(0));
  state.counters["event_lines"] = static_cast<double>(state.range(0) * 9);
}
BENCHMARK(BM_ExpandAndSelect)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
