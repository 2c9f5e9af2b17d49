// Start-up cost of the event schedule: the expansion of ZVTIMER.CFG into
// EVENTS.TMP and the choice of the next event, for schedules of growing size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "schedule/event_list.h"
#include "schedule/next_event.h"

namespace {

// A scratch directory holding a schedule of `lines` unforced lines, every one
// of them on every day, so that each gives nine event lines. Their times are
// spread over the day, so the selection reads through yesterday's events and
// part of today's before it finds one still to come.
class ScheduleDir {
 public:
  explicit ScheduleDir(int64_t lines) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zvbench.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    std::ofstream cfg("ZVTIMER.CFG", std::ios::binary);
    cfg << "; generated schedule\r\n";
    for (int64_t i = 0; i < lines; ++i) {
      int minutes = static_cast<int>(i % 1440);
      char line[80];
      std::snprintf(line, sizeof line, "******* %02d:%02d %03d N Generated event number %lld\r\n", minutes / 60,
                    minutes % 60, static_cast<int>(i % 250 + 2), static_cast<long long>(i));
      cfg << line;
    }
  }
  ~ScheduleDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_, old_;
};

void BM_ExpandAndSelect(benchmark::State& state) {
  ScheduleDir dir(state.range(0));
  for (auto _ : state) {
    if (zv::ExpandEventList() != 0 || zv::SelectNextEvent() != 0) {
      state.SkipWithError("start-up failed");
      break;
    }
  }
  state.SetComplexityN(state.range(0));
  state.counters["event_lines"] = static_cast<double>(state.range(0) * 9);
}
BENCHMARK(BM_ExpandAndSelect)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
