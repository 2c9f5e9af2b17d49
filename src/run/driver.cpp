#include "run/driver.h"

#include <cstdio>
#include <optional>
#include <string>

#include "log/log_file.h"
#include "run/termination.h"
#include "schedule/due_check.h"
#include "schedule/event_list.h"
#include "schedule/next_event.h"
#include "screen/main_window.h"
#include "screen/panels.h"
#include "semaphore/semaphores.h"
#include "settings/settings.h"
#include "support/console/console.h"
#include "support/files.h"
#include "support/signals.h"
#include "support/tick_timer.h"

namespace zv {
namespace {

constexpr int kEsc = 27;
constexpr int kAltE = 0x12, kAltF = 0x21, kAltH = 0x23;
constexpr int kF1 = 0x3B, kF10 = 0x44;
constexpr int32_t kPassPause = 18;

// The closing and error messages of the run are composed here, within the
// 79 characters of a message.
char messageBuffer[80];

// Read once from NEXTEVEN.DAT at start-up; the due check records it.
std::string keptNextEventLine;

void DispatchExtendedKey(int scan) {
  switch (scan) {
    case kAltE: ShowLastEventPanel(); return;
    case kAltF: ShowFunctionKeysPanel(); return;
    case kAltH: ShowAltKeysPanel(); return;
    default: break;
  }
  if (scan < kF1 || scan > kF10) return;
  const int key = scan - kF1 + 1;
  const int16_t errorlevel = FunctionKeyErrorlevel(key);
  if (errorlevel == NOT_ASSIGNED) return;
  SetPendingErrorlevel(errorlevel);
  std::snprintf(messageBuffer, sizeof messageBuffer, " ** Function key abort <F%d> ** ", key);
  FunctionKeyAbortExit(messageBuffer);
}

void HandleKey() {
  if (!KeyWaiting()) return;
  const int key = ReadKey();
  if (key == 0) {
    DispatchExtendedKey(ReadKey());
  } else if (key == kEsc) {
    UserAbortExit(" ** User abort ** ");
  }
  // Every other plain character is ignored, also those whose codes equal a
  // scan code of the key table.
}

void CheckDue() {
  ClearFileFailure();
  const DueResult due = CheckEventDue(keptNextEventLine);
  switch (due.status) {
    case DueStatus::NotDue: return;
    case DueStatus::RecordFailed:
      // The message names a file that does not exist; scripts may match
      // it, so it stays, and the reason line names the real one.
      ErrorExit(" Error: Failed to open LASTEVEN.TMP ", LastFileFailure());
    case DueStatus::Due:
      SetPendingErrorlevel(due.errorlevel);
      std::snprintf(messageBuffer, sizeof messageBuffer, " ** Event abort (errorlevel %d) ** ",
                    due.errorlevel);
      EventAbortExit(messageBuffer);
  }
}

void CheckSemaphore() {
  if (CheckAbortSemaphore() == NO_SEMAPHORE) return;
  // A semaphore that stays would end every later run at once, and a
  // calling loop would spin on its value.
  ClearFileFailure();
  if (!DeleteFoundSemaphore()) {
    std::snprintf(messageBuffer, sizeof messageBuffer, " Error: Unable to delete %s ",
                  FoundSemaphoreName().c_str());
    ErrorExit(messageBuffer, LastFileFailure());
  }
  std::snprintf(messageBuffer, sizeof messageBuffer, " ** Semaphore abort (errorlevel %d) ** ",
                AbortValue());
  SemaphoreAbortExit(messageBuffer);
}

// An interrupting signal ends the run between any two steps.
void StopIfInterrupted() {
  if (const int sig = PendingInterrupt()) InterruptedExit(sig);
}

}  // namespace

void StartUp() {
  StartSupport();
  StopIfInterrupted();
  DrawMainWindow();
  RefreshClock();
  // Taken before anything in the directory is deleted or written, also by
  // an error exit; said only once the log is open, so that it is logged.
  ClearFileFailure();
  const LockResult lock = LockWorkingDirectory();
  // Kept: the steps before the message clear the failure noted.
  std::optional<FileFailure> lockFailure;
  if (lock == LockResult::Failed) lockFailure = LastFileFailure();
  StopIfInterrupted();
  LoadSettings();
  ValidateSettings();
  StopIfInterrupted();
  ClearFileFailure();
  if (CurrentSettings().LoggingOn && OpenLog() != 0)
    ErrorExit(" Error: Unable to open ZVTIMER.LOG (log file) ", LastFileFailure());
  if (lock == LockResult::Held) ErrorExit(" Error: Another timer is waiting in this directory ");
  if (lock == LockResult::Failed) ErrorExit(" Error: Unable to lock ZVTIMER.LCK ", lockFailure);
  StopIfInterrupted();
  // The messages below name files the way they always have (scripts match
  // them); the reason line names the file that failed.
  ClearFileFailure();
  switch (ExpandEventList()) {
    case ExpandResult::Written: break;
    case ExpandResult::ScheduleInvalid: ErrorExit(" Error: Error or no event found in ZVTIMER.CFG ");
    case ExpandResult::OpenFailed:
      ErrorExit(" Error: Failed to open ZVTIMER.CFG or EVENTS.TMP ", LastFileFailure());
  }
  StopIfInterrupted();
  ClearFileFailure();
  switch (SelectNextEvent()) {
    case SelectResult::Written: break;
    case SelectResult::RecordUnreadable:
      ErrorExit(" Error: LASTEVEN.DAT is not a readable file ", LastFileFailure());
    case SelectResult::OpenFailed:
      ErrorExit(" Error: Failed to open ZVTIMER.TMP or ZVNEXTEV.DAT ", LastFileFailure());
  }
  StopIfInterrupted();
  ClearFileFailure();
  std::optional<std::string> next = ReadNextEventRecord();
  if (!next) ErrorExit(" Error: Failed to open NEXTEVEN.DAT ", LastFileFailure());
  keptNextEventLine = *next;
  ShowNextEvent(keptNextEventLine);
  StopIfInterrupted();
  ClearFileFailure();
  if (CreateWaitSemaphore() != 0)
    ErrorExit(" Error: Unable to write Wait Semaphore ", LastFileFailure());
}

void RunPass() {
  StopIfInterrupted();
  HandleKey();
  CheckDue();
  RefreshClock();
  CheckSemaphore();
  PauseTicks(kPassPause);
}

void RunTimer() {
  StartUp();
  for (;;) RunPass();
}

}  // namespace zv
