#include "run/edits.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "run/driver.h"
#include "run/refusal.h"
#include "run/service_status.h"
#include "run/start_up.h"
#include "run/timer_run.h"
#include "screen/main_window.h"
#include "settings/settings.h"
#include "text/file_names.h"

namespace zv {

void EditWatch::Start(const WorkDir& dir) {
  taken_[SETTINGS] = StampFile(dir, SETTINGS_FILE);
  taken_[SCHEDULE] = StampFile(dir, SCHEDULE_FILE);
  seen_[SETTINGS] = taken_[SETTINGS];
  seen_[SCHEDULE] = taken_[SCHEDULE];
  firstSeenNs_.reset();
}

std::optional<EditsTaken> EditWatch::Look(const WorkDir& dir, int64_t nowNs) {
  const FileStamp now[FILES] = {StampFile(dir, SETTINGS_FILE), StampFile(dir, SCHEDULE_FILE)};
  if (now[SETTINGS] != seen_[SETTINGS] || now[SCHEDULE] != seen_[SCHEDULE]) {
    seen_[SETTINGS] = now[SETTINGS];
    seen_[SCHEDULE] = now[SCHEDULE];
    lastSeenNs_ = nowNs;
    if (!firstSeenNs_) firstSeenNs_ = nowNs;
  }
  const std::optional<int64_t> takeAt = TakeAtNs();
  if (!takeAt || nowNs < *takeAt) return std::nullopt;
  EditsTaken taken;
  taken.settings = now[SETTINGS] != taken_[SETTINGS];
  taken.schedule = now[SCHEDULE] != taken_[SCHEDULE];
  taken.firstSeenNs = *firstSeenNs_;
  taken_[SETTINGS] = now[SETTINGS];
  taken_[SCHEDULE] = now[SCHEDULE];
  firstSeenNs_.reset();
  // Saved and put back as it was (a rename away and back): nothing changed.
  if (!taken.settings && !taken.schedule) return std::nullopt;
  return taken;
}

std::optional<int64_t> EditWatch::TakeAtNs() const {
  if (!firstSeenNs_) return std::nullopt;
  return std::min(lastSeenNs_ + EDIT_QUIET_NS, *firstSeenNs_ + EDIT_LONGEST_NS);
}

bool EditWatch::NeedsSteadyLooks() const {
  return seen_[SETTINGS].symlink || seen_[SCHEDULE].symlink;
}

namespace {

constexpr int64_t NS_PER_SECOND = 1000000000;
constexpr int64_t NS_PER_HUNDREDTH = 10000000;

// Rounded down, also before 1970.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

int64_t WallNs(WallClock& clock) {
  const ClockReading r = clock.Read();
  return r.seconds * NS_PER_SECOND + int64_t{r.hundredths} * NS_PER_HUNDREDTH;
}

// The files a change saved, as messages name them.
std::string Names(const EditsTaken& taken) {
  if (taken.settings && taken.schedule) return std::string(SETTINGS_FILE) + " and " + SCHEDULE_FILE;
  return taken.settings ? SETTINGS_FILE : SCHEDULE_FILE;
}

// Said on the message row, in the log, and on stderr by a timer without a
// window, which writes `line` in the form of its other lines.
void Say(TimerRun& run, std::string_view row, std::string_view logged, std::string_view line) {
  if (run.env.console.DrawsWindow()) {
    ShowMessage(run.env.console, row);
  } else {
    run.env.console.HeadlessLine(line);
  }
  run.log.WriteLine(logged);
}

// The run goes on with the plan it made at its start.
void SayItAppliesAtTheNextStart(TimerRun& run, const EditsTaken& taken) {
  const bool both = taken.settings && taken.schedule;
  const std::string names = Names(taken);
  const std::string applies =
      both ? "they apply at the next start" : "it applies at the next start";
  const std::string logged = " " + names + " changed: " + applies + " ";
  // The row holds 52 characters.
  const std::string row = both ? " Both files changed: they apply at the next start " : logged;
  Say(run, row, logged, names + " changed; " + applies);
}

// The files' messages name the file a refused step read.
const char* RefusedFile(const StartRefusal& refusal) {
  switch (refusal.step) {
    case StartStep::Settings:
    case StartStep::Log: return SETTINGS_FILE;
    case StartStep::LastEvent: return LAST_EVENT_FILE;
    case StartStep::Lock:
    case StartStep::Schedule: break;
  }
  return SCHEDULE_FILE;
}

// The plan stays: said, with why, and the reason kept for the end of a run
// whose window hides stderr until then.
void SayItHasErrors(TimerRun& run, const std::string& file, const std::vector<std::string>& why) {
  const std::string text = file + " changed and has errors; see zvtimer --check";
  // The row holds 52 characters.
  Say(run, " " + file + " changed, has errors: zvtimer --check ", " " + text + " ", text);
  if (run.env.console.DrawsWindow()) {
    run.editRefusal = {NoticeLine(text)};
    run.editRefusal.insert(run.editRefusal.end(), why.begin(), why.end());
    return;
  }
  for (const std::string& line : why) {
    std::string_view shown = line;
    if (!shown.empty() && shown.back() == '\n') shown.remove_suffix(1);
    run.env.console.HeadlessLine(shown);
  }
}

// Both files read again and checked as a start at this moment would take
// them, the lock kept. true when the run took up a new plan.
bool Replan(TimerRun& run, const EditsTaken& taken) {
  const Settings before = run.settings;
  StartUpFiles files = StartUpFiles::ForReplan(run.env.dir, *run.env.reader, run.env.clock,
                                               FloorDiv(taken.firstSeenNs, NS_PER_SECOND));
  while (!files.Done()) {
    const std::optional<StartRefusal> refusal = files.TakeNext();
    if (!refusal) continue;
    SayItHasErrors(run, RefusedFile(*refusal),
                   StartRefusalLines(run.env.dir, *refusal, files.settings(), *run.env.reader));
    return false;
  }
  FileFailure failure;
  if (!TakePlan(run, files, &failure)) {
    // The new choice cannot be read back: the run keeps the event it had.
    SayItHasErrors(run, Names(taken), {FileFailureLine(run.env.dir, failure)});
    return false;
  }
  run.editRefusal.clear();
  const std::string names = Names(taken);
  run.log.WriteLine(" ** " + names + " read again ** ");
  run.env.console.HeadlessLine(names + " read again; " + PlanText(run));
  TellPlan(run);
  // The log open since the start stays as it is.
  if (SettingsLog(run.env.dir, before) != SettingsLog(run.env.dir, run.settings)) {
    constexpr const char* LATER = " Logging and LogDirectory apply at the next start ";
    Say(run, LATER, LATER, LATER);
  } else {
    ClearMessage(run.env.console);
  }
  return true;
}

}  // namespace

bool NoticeEdits(TimerRun& run) {
  const std::optional<EditsTaken> taken = run.edits.Look(run.env.dir, WallNs(run.env.clock));
  if (!taken) return false;
  if (run.env.reload) return Replan(run, *taken);
  SayItAppliesAtTheNextStart(run, *taken);
  return false;
}

}  // namespace zv
