// What a waiting timer costs in a large working directory: the abort
// semaphore check runs once a second. One iteration is a minute of waiting
// in a directory of 200,000 files that does not change; "core_percent" is
// the share of one core that minute takes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "dos/dos_files.h"
#include "dos/text_file.h"
#include "platform/clock.h"
#include "semaphore/semaphores.h"

namespace {

class LargeDir {
 public:
  explicit LargeDir(int files) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zvbench.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    path_ = tmpl;
    zv::FileFailure failure;
    work_ = zv::WorkDir::Open(path_.string(), "", &failure);
    if (!work_) return;
    for (int i = 0; i < files; ++i) {
      int fd = openat(work_->fd(), ("JOB" + std::to_string(i) + ".DAT").c_str(),
                      O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) close(fd);
    }
  }
  ~LargeDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  bool ok() const { return work_.has_value(); }
  const zv::WorkDir& work() const { return *work_; }

 private:
  std::filesystem::path path_;
  std::optional<zv::WorkDir> work_;
};

void BM_WaitingMinuteInLargeDirectory(benchmark::State& state) {
  LargeDir dir(static_cast<int>(state.range(0)));
  if (!dir.ok()) {
    state.SkipWithError("no scratch directory");
    return;
  }
  // The files were just created, so the directory's time is recent: wait
  // until it no longer is, as in a directory that has settled.
  sleep(4);
  zv::ScanPacer pacer;
  // Each search at the time it is made, as the run gives it.
  const auto find = [&dir, &pacer] {
    timespec steady{};
    clock_gettime(CLOCK_MONOTONIC, &steady);
    return zv::FindAbortSemaphore(dir.work(), pacer, zv::HostClock().Read().UnixNs(),
                                  int64_t{steady.tv_sec} * 1000000000 + steady.tv_nsec);
  };
  (void)find();  // the first search, as at the start of the wait
  timespec cpuStart{}, cpuEnd{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
  for (auto _ : state) {
    // 59 checks that find the directory unchanged, and the search that is
    // made at least once a minute in any case.
    for (int second = 0; second < 59; ++second) benchmark::DoNotOptimize(find());
    benchmark::DoNotOptimize(zv::FindFirstFile(dir.work(), "ZVABORT.*"));
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
  const double cpuSeconds = static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec) +
                            static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
  // The processor time of the waiting minutes against their 60 seconds each.
  state.counters["core_percent"] =
      100.0 * cpuSeconds / (60.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_WaitingMinuteInLargeDirectory)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
