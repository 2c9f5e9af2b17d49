#include "run/start_up.h"

#include <cstdint>
#include <utility>

#include "dos/dos_files.h"
#include "run/first_run.h"
#include "run/timer_status.h"
#include "schedule/event_list.h"
#include "schedule/next_event.h"
#include "text/file_names.h"

namespace zv {

namespace {

// Seconds after which a temporary of a working file counts as left behind.
constexpr int64_t STALE_TEMPORARY_AGE = 60;

StartRefusal Refused(std::string message, const FileFailure& failure = {}) {
  StartRefusal refusal;
  refusal.message = std::move(message);
  refusal.cause = AsCause(failure);
  return refusal;
}

constexpr StartStep RUN_STEPS[] = {StartStep::Settings, StartStep::Log, StartStep::Lock,
                                   StartStep::Schedule, StartStep::LastEvent};
// A preview never opens the log: what a run would make of it is said
// beside the list (it stops no preview).
constexpr StartStep LIST_STEPS[] = {StartStep::Settings, StartStep::Schedule, StartStep::LastEvent};
constexpr StartStep CHECK_STEPS[] = {StartStep::LastEvent};
// A re-plan keeps the lock the run holds.
constexpr StartStep REPLAN_STEPS[] = {StartStep::Settings, StartStep::Log, StartStep::Schedule,
                                      StartStep::LastEvent};

}  // namespace

std::span<const StartStep> StepsOf(StartMode mode) {
  switch (mode) {
    case StartMode::Run: return RUN_STEPS;
    case StartMode::ListPreview: return LIST_STEPS;
    case StartMode::CheckLook: return CHECK_STEPS;
    case StartMode::Replan: return REPLAN_STEPS;
  }
  return {};
}

StartUpFiles::StartUpFiles(StartMode mode, const WorkDir& dir, const FileReader& reader)
    : mode_(mode), steps_(StepsOf(mode)), dir_(dir), reader_(reader) {}

StartUpFiles StartUpFiles::ForRun(const WorkDir& dir, const FileReader& reader, WallClock& clock,
                                  RunLog& log, LockResult lock, const FileFailure& lockFailure) {
  StartUpFiles files(StartMode::Run, dir, reader);
  files.clock_ = &clock;
  files.log_ = &log;
  files.lock_ = lock;
  files.lockFailure_ = lockFailure;
  return files;
}

StartUpFiles StartUpFiles::ForList(const WorkDir& dir, const FileReader& reader) {
  return StartUpFiles(StartMode::ListPreview, dir, reader);
}

StartUpFiles StartUpFiles::ForCheck(const WorkDir& dir, const FileReader& reader) {
  return StartUpFiles(StartMode::CheckLook, dir, reader);
}

StartUpFiles StartUpFiles::ForReplan(const WorkDir& dir, const FileReader& reader, WallClock& clock,
                                     int64_t notBefore) {
  StartUpFiles files(StartMode::Replan, dir, reader);
  files.clock_ = &clock;
  files.notBefore_ = notBefore;
  return files;
}

std::optional<StartRefusal> StartUpFiles::TakeNext() {
  if (Done()) return std::nullopt;
  std::optional<StartRefusal> refusal = Take(steps_[next_]);
  ++next_;
  // A run or a preview stops at its first refusal, as a start does; a look
  // goes on.
  if (refusal && mode_ != StartMode::CheckLook) next_ = steps_.size();
  return refusal;
}

std::optional<StartRefusal> StartUpFiles::Take(StartStep step) {
  std::optional<StartRefusal> refusal;
  switch (step) {
    case StartStep::Settings: refusal = TakeSettings(); break;
    case StartStep::Log: refusal = TakeLog(); break;
    case StartStep::Lock: refusal = TakeLock(); break;
    case StartStep::Schedule: refusal = TakeSchedule(); break;
    case StartStep::LastEvent: refusal = TakeLastEvent(); break;
  }
  if (refusal) refusal->step = step;
  return refusal;
}

std::optional<StartRefusal> StartUpFiles::TakeSettings() {
  FileFailure failure;
  std::optional<Settings> read = ReadSettingsFile(dir_, reader_, &failure);
  if (!read) {
    StartRefusal refusal = Refused(" Error: Could not open ZVTIMER.INI ", failure);
    refusal.hints = MissingFileHints(dir_, SETTINGS_FILE);
    return refusal;
  }
  settings_ = std::move(*read);
  if (const char* problem = SettingsError(dir_, settings_)) return Refused(problem);
  return std::nullopt;
}

std::optional<StartRefusal> StartUpFiles::TakeLog() {
  const LogSettings logTo = SettingsLog(dir_, settings_).value_or(LogSettings{});
  if (!logTo.LoggingOn) return std::nullopt;
  FileFailure failure;
  // A run opens its log; a re-plan keeps the log the run has open and only
  // looks whether a new one would open. A preview never takes this step.
  if (mode_ == StartMode::Replan) {
    if (std::optional<FileFailure> why = WhyNoLogFile(dir_, logTo.LogPathFromDir))
      return Refused(" Error: Unable to open ZVTIMER.LOG (log file) ", *why);
  } else if (!log_->Open(dir_, logTo.LogPathFromDir, &failure)) {
    return Refused(" Error: Unable to open ZVTIMER.LOG (log file) ", failure);
  }
  return std::nullopt;
}

std::optional<StartRefusal> StartUpFiles::TakeLock() {
  switch (lock_) {
    case LockResult::Locked:
      // Under the lock no other timer replaces a file here: a temporary
      // from long ago was left by a replacement that was killed.
      for (const char* file : {LAST_EVENT_FILE, EVENT_LIST_FILE, NEXT_EVENT_FILE})
        RemoveStaleTemporaries(dir_, file, clock_->Read().seconds, STALE_TEMPORARY_AGE);
      return std::nullopt;
    case LockResult::Held: {
      StartRefusal refusal = Refused(" Error: Another timer is waiting in this directory ");
      refusal.hints = {WhyAnotherTimer(dir_, reader_)};
      return refusal;
    }
    case LockResult::Failed: return Refused(" Error: Unable to lock ZVTIMER.LCK ", lockFailure_);
  }
  return std::nullopt;
}

// The messages below name files the way they always have (scripts match
// them); the reason line names the file that failed.
std::optional<StartRefusal> StartUpFiles::TakeSchedule() {
  FileFailure failure;
  bool opened = true;
  bool valid = true;
  if (!Writes()) {
    const ScheduleLoad load = LoadScheduleFile(dir_, schedule_, reader_, &failure);
    opened = load != ScheduleLoad::OpenFailed;
    valid = load == ScheduleLoad::Valid;
  } else {
    const ExpandResult expand =
        ExpandEventList(dir_, clock_->Read().seconds, reader_, &failure,
                        mode_ == StartMode::Replan ? OpenMode::Replace : OpenMode::Write);
    opened = expand != ExpandResult::OpenFailed;
    valid = expand == ExpandResult::Written;
  }
  if (!opened) {
    StartRefusal refusal = Refused(" Error: Failed to open ZVTIMER.CFG or EVENTS.TMP ", failure);
    if (failure.path == SCHEDULE_FILE) refusal.hints = MissingFileHints(dir_, SCHEDULE_FILE);
    return refusal;
  }
  if (!valid) return Refused(" Error: Error or no event found in ZVTIMER.CFG ");
  return std::nullopt;
}

std::optional<StartRefusal> StartUpFiles::TakeLastEvent() {
  constexpr const char* UNREADABLE = " Error: LASTEVEN.DAT is not a readable file ";
  FileFailure failure;
  if (!Writes()) {
    if (!ReadLastEventRecord(dir_, lastRecord_, reader_, &failure))
      return Refused(UNREADABLE, failure);
    return std::nullopt;
  }
  const OpenMode write = mode_ == StartMode::Replan ? OpenMode::Replace : OpenMode::Write;
  switch (SelectNextEvent(dir_, clock_->Read().seconds, reader_, &failure, write, notBefore_)) {
    case SelectResult::Written: return std::nullopt;
    case SelectResult::RecordUnreadable: return Refused(UNREADABLE, failure);
    case SelectResult::OpenFailed:
      return Refused(" Error: Failed to open ZVTIMER.TMP or ZVNEXTEV.DAT ", failure);
  }
  return std::nullopt;
}

}  // namespace zv
