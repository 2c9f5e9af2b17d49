#pragma once
// The steps of a start-up that take the working directory's files, written
// once for the run and for the commands that take the files as a start
// would: the settings read and validated, the log, the lock's verdict, the
// schedule, the last-event record with the next event's choice. Each step
// refuses with the run's message and, where a file failed, names that file
// and the system's reason. What is taken, and how, is said by the mode.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dos/text_file.h"
#include "log/log_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/work_dir.h"
#include "schedule/schedule_file.h"
#include "settings/settings.h"

namespace zv {

// What a start-up is taken for.
enum class StartMode {
  // A run: every step, the log opened, the lock's verdict given, the
  // schedule expanded into EVENTS.TMP and the next event chosen into
  // NEXTEVEN.DAT; the first refusal ends it.
  Run,
  // The --list preview: the steps of a run but the log and the lock,
  // writing nothing: the schedule and the last-event record kept in memory;
  // the first refusal ends it.
  ListPreview,
  // The --check look: only what the check's own reading of the settings
  // and the schedule cannot see (the last-event record, kept); every step
  // is taken, also after one refused, so that the check says all.
  CheckLook,
  // A waiting timer's files read again (--reload), as a run at that moment
  // would take them, under the lock it holds: the log only looked at (the
  // open one stays), the schedule's expansion and the next event's choice
  // put in place of EVENTS.TMP and NEXTEVEN.DAT by a rename, so that the
  // plan is never missing and a refusal keeps it; the first refusal ends it.
  Replan,
};

// The steps, named; a mode takes some of them, always in this order.
enum class StartStep { Settings, Log, Lock, Schedule, LastEvent };

// The steps `mode` takes, in order.
std::span<const StartStep> StepsOf(StartMode mode);

// Why a start-up is refused: the window's message, and the file that failed
// and why when one did.
struct StartRefusal {
  std::string message;
  std::optional<FileFailure> cause;
  StartStep step = StartStep::Settings;  // the step that refused
  // What more the operator is told after the cause, as text without a line
  // end: where the example files are when the settings or the schedule is
  // missing, which timer keeps the directory.
  std::vector<std::string> hints;
  // The settings or the schedule, read whole, broke their rules: the
  // check's findings for that file say which.
  bool ByRules() const {
    return !cause && (step == StartStep::Settings || step == StartStep::Schedule);
  }
};

class StartUpFiles {
 public:
  // A run's start-up: the log opened into `log` when logging is on; the
  // lock, taken before the steps as `lock` (with `lockFailure` when it
  // failed), refused once the log is open so that the refusal is logged;
  // the schedule expanded and the next event chosen each from `clock`'s
  // reading as the step is taken. The files are those of `dir`.
  static StartUpFiles ForRun(const WorkDir& dir, const FileReader& reader, WallClock& clock,
                             RunLog& log, LockResult lock, const FileFailure& lockFailure);
  // The --list preview's, and the --check look's.
  static StartUpFiles ForList(const WorkDir& dir, const FileReader& reader);
  static StartUpFiles ForCheck(const WorkDir& dir, const FileReader& reader);
  // A re-plan's, from `clock`'s reading as each step is taken; no event at
  // `notBefore` or earlier (the moment the files changed) is chosen.
  static StartUpFiles ForReplan(const WorkDir& dir, const FileReader& reader, WallClock& clock,
                                int64_t notBefore);

  StartMode mode() const { return mode_; }
  // Whether every step is taken, or a refusal ended a run or a preview.
  bool Done() const { return next_ >= steps_.size(); }
  // The step TakeNext takes; only while not Done.
  StartStep NextStep() const { return steps_[next_]; }
  // Takes the next step of the mode: nothing when it passed, else why the
  // start is refused.
  std::optional<StartRefusal> TakeNext();

  // As read and validated by the settings step.
  const Settings& settings() const { return settings_; }
  // A preview's, as read by its schedule step.
  const Schedule& schedule() const { return schedule_; }
  // A preview's or a look's, as read by the last-event step (nothing: no
  // record).
  const std::optional<std::string>& lastRecord() const { return lastRecord_; }

 private:
  StartUpFiles(StartMode mode, const WorkDir& dir, const FileReader& reader);
  std::optional<StartRefusal> Take(StartStep step);
  std::optional<StartRefusal> TakeSettings();
  std::optional<StartRefusal> TakeLog();
  std::optional<StartRefusal> TakeLock();
  std::optional<StartRefusal> TakeSchedule();
  std::optional<StartRefusal> TakeLastEvent();
  // Whether the steps write the working files (a run, a re-plan).
  bool Writes() const { return mode_ == StartMode::Run || mode_ == StartMode::Replan; }

  StartMode mode_;
  std::span<const StartStep> steps_;
  size_t next_ = 0;  // into steps_
  const WorkDir& dir_;
  const FileReader& reader_;
  // A run's (StartMode::Run); no other mode reads them but the clock,
  // which a re-plan reads too, with its limit.
  WallClock* clock_ = nullptr;
  RunLog* log_ = nullptr;
  int64_t notBefore_ = INT64_MIN;
  LockResult lock_ = LockResult::Locked;
  FileFailure lockFailure_;

  Settings settings_;
  Schedule schedule_;
  std::optional<std::string> lastRecord_;
};

}  // namespace zv
