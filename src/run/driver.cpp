#include "run/driver.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/tick_timer.h"
#include "platform/wall_wait.h"
#include "run/commands.h"
#include "run/edits.h"
#include "run/panel_keys.h"
#include "run/refusal.h"
#include "run/service_status.h"
#include "run/start_up.h"
#include "run/termination.h"
#include "run/timer_status.h"
#include "schedule/due_check.h"
#include "schedule/event_line.h"
#include "schedule/event_list.h"
#include "schedule/event_preview.h"
#include "schedule/next_event.h"
#include "screen/main_window.h"
#include "semaphore/semaphores.h"
#include "settings/settings.h"
#include "text/diagnostic.h"
#include "text/safe_text.h"

namespace zv {
namespace {

constexpr int ESC = 27;
constexpr int ALT_E = 0x12, ALT_F = 0x21, ALT_H = 0x23;
constexpr int F1 = 0x3B, F10 = 0x44;
constexpr int32_t PASS_PAUSE = 18;
constexpr int32_t ILLEGAL_SEMAPHORE_PAUSE = 18;  // long enough to read the message

// An event as --list shows it.
std::string EventText(const Event& event) {
  PreviewedEvent shown;
  shown.event = event;
  return ListLine(shown);
}

MaybeEnding DispatchExtendedKey(TimerRun& run, int scan) {
  switch (scan) {
    case ALT_E:
      ShowLastEventPanel(run.env.console, run.ticks, run.env.dir, *run.env.reader);
      return {};
    case ALT_F:
      ShowFunctionKeysPanel(run.env.console, run.ticks, run.env.dir, *run.env.reader);
      return {};
    case ALT_H: ShowAltKeysPanel(run.env.console, run.ticks); return {};
    default: break;
  }
  if (scan < F1 || scan > F10) return {};
  const int key = scan - F1 + 1;
  const int16_t errorlevel = FunctionKeyErrorlevel(run.settings, key);
  if (errorlevel == NOT_ASSIGNED) return {};
  return FunctionKeyAbort(key, errorlevel);
}

MaybeEnding HandleKey(TimerRun& run) {
  if (!run.env.console.KeyWaiting()) return {};
  const int key = run.env.console.ReadKey();
  if (key == 0) return DispatchExtendedKey(run, run.env.console.ReadKey());
  if (key == ESC) return UserAbort();
  // Every other plain character is ignored, also those whose codes equal a
  // scan code of the key table.
  return {};
}

// The way out when another timer has the directory, with that timer named
// on stderr, where it stays after the window is gone.
Ending AnotherTimerEnding(const TimerRun& run) {
  return Refusal(" Error: Another timer is waiting in this directory ",
                 {"zvtimer: " + SafeText(WhyAnotherTimer(run.env.dir, *run.env.reader)) + "\n"});
}

// Ends the run when another timer has taken the directory: of two timers,
// only one may fire an event.
MaybeEnding KeepLock(TimerRun& run, bool always) {
  if (run.lock.Keep(run.env.dir, always) == LockResult::Held) return AnotherTimerEnding(run);
  return {};
}

// Ends the run when the lock record names another live timer: one that
// reached the directory through a path whose locks this timer's do not meet
// (a FUSE view, a share) and wrote its record after this one.
MaybeEnding CheckLockRecord(TimerRun& run) {
  if (run.lock.CheckRecord(run.env.dir) == LockResult::Held) return AnotherTimerEnding(run);
  return {};
}

// A working directory removed under the timer takes no file: the event
// could not be recorded, --status could not find the timer there, and a new
// directory of the same name would take a second one. Looked at in every
// pass, so at each minute's wake-up and whenever the directory watch tells
// of something.
MaybeEnding CheckDirectoryThere(TimerRun& run) {
  if (!run.env.dir.Removed()) return {};
  constexpr const char* REMOVED = " Error: The working directory was removed ";
  Ending ending = ErrorEnding(REMOVED);
  // Said on stderr as well, where it stays once the screen is given back.
  if (!run.env.console.NoticesReachStderr()) ending.reasonLines.push_back(NoticeLine(REMOVED));
  return ending;
}

MaybeEnding CheckDue(TimerRun& run) {
  if (!IsEventDue(run.nextEvent, run.Now())) return {};
  if (MaybeEnding end = KeepLock(run, /*always=*/true)) return end;
  if (MaybeEnding end = CheckLockRecord(run)) return end;
  FileFailure failure;
  const DueResult due = CheckEventDue(run.env.dir, run.nextEvent, run.Now(), &failure);
  switch (due.status) {
    case DueStatus::NotDue: return {};
    case DueStatus::RecordFailed:
      // The message names a file that does not exist; scripts may match
      // it, so it stays, and the reason line names the real one.
      return ErrorEnding(" Error: Failed to open LASTEVEN.TMP ", run.env.dir, AsCause(failure));
    case DueStatus::Due:
      run.env.console.HeadlessLine("event due: " + EventText(run.nextEvent));
      return EventAbort(due.errorlevel);
  }
  return {};
}

MaybeEnding CheckSemaphore(TimerRun& run) {
  const std::optional<AbortSemaphore> found =
      FindAbortSemaphore(run.env.dir, run.abortSearch, run.WallNs(), run.SteadyNs());
  if (!found) return {};
  if (found->illegal) {
    constexpr const char* ILLEGAL = " Error: Illegal value semaphore abort ";
    run.log.WriteLine(ILLEGAL);
    ShowMessage(run.env.console, ILLEGAL);
    run.ticks.Pause(ILLEGAL_SEMAPHORE_PAUSE);
  }
  // A semaphore that stays would end every later run at once, and a
  // calling loop would spin on its value.
  FileFailure failure;
  if (!DeleteAbortSemaphore(run.env.dir, *found, &failure))
    return UndeletableSemaphore(*found, run.env.dir, AsCause(failure));
  return SemaphoreAbort(*found);
}

constexpr int64_t NS_PER_SECOND = 1000000000;

// The wall-clock moment the wait before the next pass lasts until: the
// event's second, the next minute's for the clock, or the moment a save of
// the files is to be taken, whichever comes first.
int64_t NextPassNs(const TimerRun& run) {
  const int64_t now = run.env.clock.Read().seconds;
  const int64_t minute = now - (now % 60 + 60) % 60 + 60;
  const int64_t event = run.nextEvent.time;
  const int64_t second = event > now ? std::min(event, minute) : minute;
  return std::min(second * NS_PER_SECOND, run.edits.TakeAtNs().value_or(INT64_MAX));
}

// Waits for whatever the next pass has to act on: the event's second, the
// next minute, a key, a signal, a new abort semaphore, a save of the files,
// a set clock. Where the directory is not watched, or a file's save could
// happen elsewhere, the looks keep their once-a-second pace; keys typed
// together are still taken one a pass, a pass pause apart.
void WaitForNextPass(TimerRun& run) {
  if (run.env.console.KeyWaiting()) {
    run.ticks.Pause(PASS_PAUSE);
    return;
  }
  WallWait& wait = run.env.wallWait;
  const bool watched = wait.WatchesDirectory() && !run.edits.NeedsSteadyLooks();
  wait.Wait(NextPassNs(run), watched ? 0 : PASS_PAUSE, /*wakeOnKey=*/true);
}

// An interrupting signal ends the run between any two steps.
MaybeEnding Interruption() {
  if (const int sig = PendingInterrupt()) return Interrupted(sig);
  return {};
}

// A zone the C library does not know makes every time UTC: said once, on
// stderr; under a window, once the terminal is given back, since the window
// would cover it: then it is the line returned.
std::vector<std::string> WarnOfTheZone(Console& console) {
  std::optional<std::string> zone = TimeZoneProblem();
  if (!zone) return {};
  const std::string warning = FormatDiagnostic("TZ", {0, 0, Severity::Warning, *zone});
  if (console.DrawsWindow()) return {"zvtimer: " + warning + "\n"};
  console.Notice(warning);
  return {};
}

// The way out of a start-up the files refused: the error exit's message and
// why.
Ending RefusedEnding(const TimerRun& run, const StartUpFiles& files, const StartRefusal& refusal) {
  return Refusal(refusal.message,
                 StartRefusalLines(run.env.dir, refusal, files.settings(), *run.env.reader));
}

}  // namespace

bool TakePlan(TimerRun& run, const StartUpFiles& files, FileFailure* failure) {
  std::optional<std::string> next = ReadNextEventRecord(run.env.dir, *run.env.reader, failure);
  if (!next) return false;
  run.settings = files.settings();
  run.nextEvent = ParseEventLine(*next);
  ShowNextEvent(run.env.console, run.nextEvent);
  return true;
}

std::string PlanText(const TimerRun& run) {
  // Due at once when the check of the next pass will find it due.
  if (IsEventDue(run.nextEvent, run.Now())) return "due at once: " + EventText(run.nextEvent);
  return "waiting for " + EventText(run.nextEvent) + "  (" +
         TimeLeft(SecondsLeft(run.nextEvent, run.Now())) + ")";
}

MaybeEnding StartUp(TimerRun& run) {
  if (MaybeEnding end = Interruption()) return end;
  DrawMainWindow(run.env.console);
  RefreshClock(run.env.console, run.LocalNow());
  // Taken before anything in the directory is deleted or written, also by
  // an error exit; said only once the log is open, so that it is logged.
  FileFailure lockFailure;
  const LockResult lock = run.lock.Take(run.env.dir, run.Now(), &lockFailure, run.env.recordSettle);
  if (MaybeEnding end = Interruption()) return end;

  // What the plan is made from: a save from here on is seen.
  run.edits.Start(run.env.dir);
  // The files, taken by the same steps as --list and --check take them.
  StartUpFiles files =
      StartUpFiles::ForRun(run.env.dir, *run.env.reader, run.env.clock, run.log, lock, lockFailure);
  while (!files.Done()) {
    if (std::optional<StartRefusal> refusal = files.TakeNext())
      return RefusedEnding(run, files, *refusal);
    if (MaybeEnding end = Interruption()) return end;
  }
  FileFailure failure;
  if (!TakePlan(run, files, &failure))
    return ErrorEnding(" Error: Failed to open NEXTEVEN.DAT ", run.env.dir, AsCause(failure));
  run.env.console.HeadlessLine(PlanText(run));
  if (MaybeEnding end = Interruption()) return end;
  FileFailure semaphoreFailure;
  if (!CreateWaitSemaphore(run.env.dir, &semaphoreFailure))
    return ErrorEnding(" Error: Unable to write Wait Semaphore ", run.env.dir,
                       AsCause(semaphoreFailure));
  // The run waits from here on.
  TellPlan(run);
  return {};
}

MaybeEnding RunPass(TimerRun& run) {
  if (MaybeEnding end = Interruption()) return end;
  if (MaybeEnding end = HandleKey(run)) return end;
  if (MaybeEnding end = CheckDirectoryThere(run)) return end;
  if (MaybeEnding end = KeepLock(run, /*always=*/false)) return end;
  if (MaybeEnding end = CheckLockRecord(run)) return end;
  if (MaybeEnding end = CheckDue(run)) return end;
  RefreshClock(run.env.console, run.LocalNow());
  if (MaybeEnding end = CheckSemaphore(run)) return end;
  // A new plan is acted on at once: its event may be due already.
  if (NoticeEdits(run)) return {};
  WaitForNextPass(run);
  return {};
}

Outcome RunTimer(const RunEnv& env) {
  TimerRun run(env);
  // Said before the window is drawn; kept for stderr when it would hide it.
  std::vector<std::string> later = WarnOfTheZone(run.env.console);
  MaybeEnding end = StartUp(run);
  while (!end) end = RunPass(run);
  Outcome outcome = Finish(run, *end);
  outcome.reasonLines.insert(outcome.reasonLines.begin(), later.begin(), later.end());
  outcome.reasonLines.insert(outcome.reasonLines.end(), run.editRefusal.begin(),
                             run.editRefusal.end());
  return outcome;
}

}  // namespace zv
