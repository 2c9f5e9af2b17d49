#include "run/driver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "run/commands.h"
#include "run/panel_keys.h"
#include "run/termination.h"
#include "schedule/due_check.h"
#include "schedule/event_line.h"
#include "schedule/event_list.h"
#include "schedule/event_preview.h"
#include "schedule/next_event.h"
#include "screen/main_window.h"
#include "semaphore/semaphores.h"
#include "settings/settings.h"
#include "support/console/console.h"
#include "support/diagnostic.h"
#include "support/dos/clock.h"
#include "support/files.h"
#include "support/process_exit.h"
#include "support/signals.h"
#include "support/tick_timer.h"
#include "support/wall_wait.h"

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

void DispatchExtendedKey(TimerRun& run, int scan) {
  switch (scan) {
    case ALT_E: ShowLastEventPanel(run.ticks); return;
    case ALT_F: ShowFunctionKeysPanel(run.ticks); return;
    case ALT_H: ShowAltKeysPanel(run.ticks); return;
    default: break;
  }
  if (scan < F1 || scan > F10) return;
  const int key = scan - F1 + 1;
  const int16_t errorlevel = FunctionKeyErrorlevel(run.settings, key);
  if (errorlevel == NOT_ASSIGNED) return;
  run.pendingErrorlevel = errorlevel;
  std::snprintf(run.messageBuffer.data(), run.messageBuffer.size(),
                " ** Function key abort <F%d> ** ", key);
  FunctionKeyAbortExit(run, run.messageBuffer.data());
}

void HandleKey(TimerRun& run) {
  if (!KeyWaiting()) return;
  const int key = ReadKey();
  if (key == 0) {
    DispatchExtendedKey(run, ReadKey());
  } else if (key == ESC) {
    UserAbortExit(run, " ** User abort ** ");
  }
  // Every other plain character is ignored, also those whose codes equal a
  // scan code of the key table.
}

// Ends the run when another timer has taken the directory: of two timers,
// only one may fire an event.
void KeepLock(TimerRun& run, bool always) {
  ClearFileFailure();
  if (run.lock.Keep(always) == LockResult::Held)
    ErrorExit(run, " Error: Another timer is waiting in this directory ");
}

void CheckDue(TimerRun& run) {
  if (!IsEventDue(run.nextEvent, ReadClock())) return;
  KeepLock(run, /*always=*/true);
  ClearFileFailure();
  const DueResult due = CheckEventDue(run.nextEvent);
  switch (due.status) {
    case DueStatus::NotDue: return;
    case DueStatus::RecordFailed:
      // The message names a file that does not exist; scripts may match
      // it, so it stays, and the reason line names the real one.
      ErrorExit(run, " Error: Failed to open LASTEVEN.TMP ", LastFileFailure());
    case DueStatus::Due:
      ConsoleHeadlessLine("event due: " + EventText(run.nextEvent));
      run.pendingErrorlevel = due.errorlevel;
      std::snprintf(run.messageBuffer.data(), run.messageBuffer.size(),
                    " ** Event abort (errorlevel %d) ** ", due.errorlevel);
      EventAbortExit(run, run.messageBuffer.data());
  }
}

void CheckSemaphore(TimerRun& run) {
  run.foundSemaphore = FindAbortSemaphore(run.abortSearch);
  if (!run.foundSemaphore) return;
  if (run.foundSemaphore->illegal) {
    constexpr const char* ILLEGAL = " Error: Illegal value semaphore abort ";
    run.log.WriteLine(ILLEGAL);
    ShowMessage(ILLEGAL);
    run.ticks.Pause(ILLEGAL_SEMAPHORE_PAUSE);
  }
  // A semaphore that stays would end every later run at once, and a
  // calling loop would spin on its value.
  ClearFileFailure();
  if (!DeleteAbortSemaphore(*run.foundSemaphore)) {
    std::snprintf(run.messageBuffer.data(), run.messageBuffer.size(),
                  " Error: Unable to delete %s ", run.foundSemaphore->name.c_str());
    ErrorExit(run, run.messageBuffer.data(), LastFileFailure());
  }
  std::snprintf(run.messageBuffer.data(), run.messageBuffer.size(),
                " ** Semaphore abort (errorlevel %d) ** ", run.foundSemaphore->value);
  SemaphoreAbortExit(run, run.messageBuffer.data());
}

// The wall-clock second the wait before the next pass lasts until: the
// event's own, or the next minute's for the clock, whichever comes first.
int64_t NextPassSecond(const TimerRun& run) {
  const int64_t now = run.env.clock.Read().seconds;
  const int64_t minute = now - (now % 60 + 60) % 60 + 60;
  const int64_t event = run.nextEvent.time;
  return event > now ? std::min(event, minute) : minute;
}

// Waits for whatever the next pass has to act on: the event's second, the
// next minute, a key, a signal, a new abort semaphore, a set clock. Where
// the directory is not watched, the semaphore look keeps its once-a-second
// pace; keys typed together are still taken one a pass, a pass pause apart.
void WaitForNextPass(TimerRun& run) {
  WallWait* wait = run.env.wallWait;
  if (!wait || KeyWaiting()) {
    run.ticks.Pause(PASS_PAUSE);
    return;
  }
  constexpr int64_t NS_PER_SECOND = 1000000000;
  wait->Wait(NextPassSecond(run) * NS_PER_SECOND, wait->WatchesDirectory() ? 0 : PASS_PAUSE,
             /*wakeOnKey=*/true);
}

// An interrupting signal ends the run between any two steps.
void StopIfInterrupted(TimerRun& run) {
  if (const int sig = PendingInterrupt()) InterruptedExit(run, sig);
}

}  // namespace

void StartUp(TimerRun& run) {
  // A zone the C library does not know makes every time UTC: said once,
  // on stderr; under a window, once the terminal is given back, since the
  // window would cover it.
  if (std::optional<std::string> zone = TimeZoneProblem()) {
    const std::string warning = FormatDiagnostic("TZ", {0, 0, Severity::Warning, *zone});
    if (ConsoleDrawsWindow())
      SetExitReason(ExitReason() + "zvtimer: " + warning + "\n");
    else
      ConsoleNotice(warning);
  }
  StopIfInterrupted(run);
  DrawMainWindow();
  RefreshClock();
  // Taken before anything in the directory is deleted or written, also by
  // an error exit; said only once the log is open, so that it is logged.
  ClearFileFailure();
  const LockResult lock = run.lock.Take();
  // Kept: the steps before the message clear the failure noted.
  std::optional<FileFailure> lockFailure;
  if (lock == LockResult::Failed) lockFailure = LastFileFailure();
  StopIfInterrupted(run);

  ClearFileFailure();
  std::optional<Settings> settings = ReadSettingsFile();
  if (!settings) ErrorExit(run, " Error: Could not open ZVTIMER.INI ", LastFileFailure());
  run.settings = *settings;
  if (const char* problem = SettingsError(run.settings)) ErrorExit(run, problem);
  StopIfInterrupted(run);

  ClearFileFailure();
  const LogSettings logTo = SettingsLog(run.settings).value_or(LogSettings{});
  if (logTo.on && !run.log.Open(logTo.path))
    ErrorExit(run, " Error: Unable to open ZVTIMER.LOG (log file) ", LastFileFailure());
  if (lock == LockResult::Held)
    ErrorExit(run, " Error: Another timer is waiting in this directory ");
  if (lock == LockResult::Failed)
    ErrorExit(run, " Error: Unable to lock ZVTIMER.LCK ", lockFailure);
  StopIfInterrupted(run);

  // The messages below name files the way they always have (scripts match
  // them); the reason line names the file that failed.
  ClearFileFailure();
  switch (ExpandEventList()) {
    case ExpandResult::Written: break;
    case ExpandResult::ScheduleInvalid:
      ErrorExit(run, " Error: Error or no event found in ZVTIMER.CFG ");
    case ExpandResult::OpenFailed:
      ErrorExit(run, " Error: Failed to open ZVTIMER.CFG or EVENTS.TMP ", LastFileFailure());
  }
  StopIfInterrupted(run);
  ClearFileFailure();
  switch (SelectNextEvent()) {
    case SelectResult::Written: break;
    case SelectResult::RecordUnreadable:
      ErrorExit(run, " Error: LASTEVEN.DAT is not a readable file ", LastFileFailure());
    case SelectResult::OpenFailed:
      ErrorExit(run, " Error: Failed to open ZVTIMER.TMP or ZVNEXTEV.DAT ", LastFileFailure());
  }
  StopIfInterrupted(run);
  ClearFileFailure();
  std::optional<std::string> next = ReadNextEventRecord();
  if (!next) ErrorExit(run, " Error: Failed to open NEXTEVEN.DAT ", LastFileFailure());
  run.nextEvent = ParseEventLine(*next);
  ShowNextEvent(run.nextEvent);
  // Due at once when the check of the first pass will find it due.
  const bool dueAtOnce = IsEventDue(run.nextEvent, ReadClock());
  ConsoleHeadlessLine((dueAtOnce ? "due at once: " : "waiting for ") + EventText(run.nextEvent));
  StopIfInterrupted(run);
  ClearFileFailure();
  if (!CreateWaitSemaphore())
    ErrorExit(run, " Error: Unable to write Wait Semaphore ", LastFileFailure());
}

void RunPass(TimerRun& run) {
  StopIfInterrupted(run);
  HandleKey(run);
  KeepLock(run, /*always=*/false);
  CheckDue(run);
  RefreshClock();
  CheckSemaphore(run);
  WaitForNextPass(run);
}

void RunTimer(const RunEnv& env, std::string_view shownDir) {
  TimerRun run(env);
  run.shownDir = shownDir;
  StartUp(run);
  for (;;) RunPass(run);
}

}  // namespace zv
