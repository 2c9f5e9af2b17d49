#pragma once
// One run's state, owned by RunTimer from start-up to the way out it
// returns, built from what it is given. Only the signal flags stay
// process-wide (support/signals.h); everything else a run learns lives here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "dos/text_file.h"
#include "log/log_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/service_manager.h"
#include "platform/tick_timer.h"
#include "platform/waits.h"
#include "platform/wall_wait.h"
#include "platform/work_dir.h"
#include "run/edits.h"
#include "schedule/event_line.h"
#include "semaphore/semaphores.h"
#include "settings/settings.h"

namespace zv {

// What a run is built from: the wall clock it reads, the waits it sleeps
// through, the console it draws on and reads keys from, and the reads of the
// files it takes, in the working directory it is given.
struct RunEnv {
  WallClock& clock;
  Waits& waits;
  Console& console;
  const WorkDir& dir;
  // The wait between passes: until the event's second, the next minute, a
  // key, a signal, a new abort semaphore or a set clock.
  WallWait& wallWait;
  const FileReader* reader = &SystemFileReader();
  // The pause between writing the lock record and reading it back (main's:
  // SleepRecordSettle); none, the record is read back at once.
  LockPause recordSettle = nullptr;
  // The service manager told of the plan and the ending; none when no
  // manager started the timer.
  ServiceManager* serviceManager = nullptr;
  // --reload: a save of the settings or the schedule is planned anew.
  bool reload = false;
};

struct TimerRun {
  explicit TimerRun(const RunEnv& runEnv)
      : env(runEnv), ticks(runEnv.waits, TicksOfDay(LocalDateTime(runEnv.clock.Read()))) {}
  static int32_t TicksOfDay(const DosDateTime& t) {
    return TicksAtTimeOfDay(t.hour, t.minute, t.second, t.hundredths);
  }

  // The wall clock's value now, and its local date and time.
  int64_t Now() const { return env.clock.Read().seconds; }
  DosDateTime LocalNow() const { return LocalDateTime(env.clock.Read()); }
  // Now in nanoseconds: by the wall clock (Unix time), and by the waits'
  // clock, which never jumps.
  int64_t WallNs() const { return env.clock.Read().UnixNs(); }
  int64_t SteadyNs() const {
    const timespec now = env.waits.Now();
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  }

  RunEnv env;
  Ticks ticks;  // counted from the wall clock's time of day at the start

  // Taken at start-up; the working files are this run's only while it is
  // held. Given up when the run ends.
  DirectoryLock lock;
  // The abort semaphore searches so far.
  ScanPacer abortSearch;
  Settings settings;      // as read and validated at start-up
  RunLog log{env.clock};  // open from start-up to the end when logging is on
  // The event of NEXTEVEN.DAT, read once at start-up; the due check records
  // it.
  Event nextEvent;
  // Saves of the settings and the schedule since they were read.
  EditWatch edits;
  // Why the last save could not be planned anew, for stderr when the run
  // ends, where a window hid it; empty once a new plan was taken.
  std::vector<std::string> editRefusal;
};

}  // namespace zv
