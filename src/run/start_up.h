#pragma once
// The steps of a start-up that take the working directory's files, written
// once for the run and for the commands that take the files as a start would:
// the settings read and validated, the log, the lock's verdict, the schedule,
// the last-event record with the next event's choice. Each step refuses with
// the run's message and, where a file failed, names that file and the
// system's reason. A run opens its log and writes EVENTS.TMP and
// NEXTEVEN.DAT on the way; a preview (--list, --check) writes nothing and
// keeps what it read in memory.
#include <optional>
#include <string>

#include "dos/text_file.h"
#include "log/log_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/work_dir.h"
#include "schedule/schedule_file.h"
#include "settings/settings.h"

namespace zv {

// In the start-up's order.
enum class StartStep { Settings, Log, Lock, Schedule, LastEvent, Done };

// Why a start-up is refused: the window's message, and the file that failed
// and why when one did.
struct StartRefusal {
  std::string message;
  std::optional<FileFailure> cause;
  StartStep step = StartStep::Done;  // the step that refused
  // The settings or the schedule, read whole, broke their rules: the
  // check's findings for that file say which.
  bool ByRules() const {
    return !cause && (step == StartStep::Settings || step == StartStep::Schedule);
  }
};

class StartUpFiles {
 public:
  // A run's steps: the log opened into `log` when logging is on; the lock,
  // taken before them as `lock` (with `lockFailure` when it failed), refused
  // once the log is open so that the refusal is logged; the schedule
  // expanded into EVENTS.TMP and the next event chosen into NEXTEVEN.DAT,
  // each from `clock`'s reading as the step is taken. The files are those
  // of `dir`.
  StartUpFiles(const WorkDir& dir, const FileReader& reader, WallClock& clock, RunLog& log,
               LockResult lock, const FileFailure& lockFailure);
  // A preview's steps: the log only looked at, no lock, the schedule and
  // the last-event record kept.
  StartUpFiles(const WorkDir& dir, const FileReader& reader);

  bool Done() const { return next_ == StartStep::Done; }
  // Takes the next step in order: nothing when it passed, else why the
  // start is refused (nothing more is then taken).
  std::optional<StartRefusal> TakeNext();
  // Takes one step out of order, for a check that goes on past a refusal.
  std::optional<StartRefusal> Take(StartStep step);

  // As read and validated by the settings step.
  const Settings& settings() const { return settings_; }
  // A preview's, as read by its schedule and last-event steps.
  const Schedule& schedule() const { return schedule_; }
  const std::optional<std::string>& lastRecord() const { return lastRecord_; }

 private:
  std::optional<StartRefusal> TakeSettings();
  std::optional<StartRefusal> TakeLog();
  std::optional<StartRefusal> TakeLock() const;
  std::optional<StartRefusal> TakeSchedule();
  std::optional<StartRefusal> TakeLastEvent();
  bool Preview() const { return log_ == nullptr; }

  const WorkDir& dir_;
  const FileReader& reader_;
  WallClock* clock_ = nullptr;  // a run's
  RunLog* log_ = nullptr;       // a run's; none for a preview
  LockResult lock_ = LockResult::Locked;
  FileFailure lockFailure_;
  StartStep next_ = StartStep::Settings;
  Settings settings_;
  Schedule schedule_;
  std::optional<std::string> lastRecord_;
};

}  // namespace zv
