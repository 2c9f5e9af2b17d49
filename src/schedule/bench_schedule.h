#pragma once
// For the benchmarks only: a scratch directory with a generated schedule of
// any size, the one every start-up benchmark measures.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/work_dir.h"

namespace zv::bench {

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
    FileFailure failure;
    work_ = WorkDir::Open(path_.string(), "", &failure);
    if (!work_) std::abort();
    std::ofstream cfg(path_ / "ZVTIMER.CFG", std::ios::binary);
    cfg << "; generated schedule\r\n";
    for (int64_t i = 0; i < lines; ++i) {
      int minutes = static_cast<int>(i % 1440);
      char line[80];
      std::snprintf(line, sizeof line, "******* %02d:%02d %03d N Generated event number %lld\r\n",
                    minutes / 60, minutes % 60, static_cast<int>(i % 250 + 2),
                    static_cast<long long>(i));
      cfg << line;
    }
  }
  // Settings a run accepts, for the benchmarks that read them too.
  void WriteSettings() const {
    std::ofstream ini(path_ / "ZVTIMER.INI", std::ios::binary);
    ini << "Logging = N\r\nLogDirectory = none\r\n";
    for (int n = 1; n <= 10; ++n) ini << "F" << n << " = " << (n == 1 ? 150 : 0) << "\r\n";
  }
  ~ScheduleDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScheduleDir(const ScheduleDir&) = delete;
  ScheduleDir& operator=(const ScheduleDir&) = delete;
  // The directory the benchmarks work in.
  const WorkDir& work() const { return *work_; }

 private:
  std::filesystem::path path_;
  std::optional<WorkDir> work_;
};

}  // namespace zv::bench
