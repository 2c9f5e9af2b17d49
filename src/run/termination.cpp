#include "run/termination.h"

#include <cstdio>

#include "screen/main_window.h"
#include "semaphore/semaphores.h"
#include "support/dos/text_file.h"
#include "support/file_names.h"
#include "support/process_exit.h"
#include "support/signals.h"
#include "support/tick_timer.h"

namespace zv {
namespace {

constexpr int32_t LONG_PAUSE = 36;  // user abort and error: time to read why
constexpr int32_t SHORT_PAUSE = 18;

// Every way out runs the same steps in the same order; nothing on the way
// may stop it, so every result is ignored. This is all of it before the
// pause.
void ReportAndCleanUp(TimerRun& run, std::string_view shown, std::string_view logged,
                      const std::string* abortSemaphore = nullptr) {
  ShowMessage(shown);
  run.log.WriteLine(logged);
  run.log.Close();
  // The working files belong to the timer that holds the directory's lock:
  // before it is held they may be another running timer's.
  if (run.lock.Locked()) {
    DeleteWaitSemaphore();
    DeleteFile(EVENT_LIST_FILE);
    DeleteFile(NEXT_EVENT_FILE);
    if (abortSemaphore && !abortSemaphore->empty()) DeleteFile(*abortSemaphore);
  }
}

[[noreturn]] void Terminate(TimerRun& run, std::string_view shown, std::string_view logged,
                            int32_t pause, int16_t errorlevel,
                            const std::string* abortSemaphore = nullptr) {
  ReportAndCleanUp(run, shown, logged, abortSemaphore);
  run.ticks.Pause(pause);
  RestoreScreen();
  EndProcess(errorlevel);
}

}  // namespace

void UserAbortExit(TimerRun& run, std::string_view message) {
  Terminate(run, message, message, LONG_PAUSE, 2);
}

void ErrorExit(TimerRun& run, std::string_view message, const std::optional<FileFailure>& cause) {
  if (cause) SetExitReason(ExitReason() + FileFailureLine(*cause, run.shownDir));
  Terminate(run, message, message, LONG_PAUSE, 1);
}

void FunctionKeyAbortExit(TimerRun& run, std::string_view message) {
  Terminate(run, message, message, SHORT_PAUSE, run.pendingErrorlevel);
}

void EventAbortExit(TimerRun& run, std::string_view message) {
  // The log names the errorlevel; the screen does not.
  Terminate(run, " ** Event abort ** ", message, SHORT_PAUSE, run.pendingErrorlevel);
}

void InterruptedExit(TimerRun& run, int sig) {
  char message[80];
  std::snprintf(message, sizeof message, " ** Interrupted by %s ** ", SignalName(sig));
  ReportAndCleanUp(run, message, message);
  // No pause: whoever sent the signal wants the process gone now.
  RestoreScreen();
  EndProcessBySignal(sig);
}

void SemaphoreAbortExit(TimerRun& run, std::string_view message) {
  // Without a semaphore found there is nothing to delete, and no number
  // was read.
  if (!run.foundSemaphore) Terminate(run, message, message, SHORT_PAUSE, NO_ABORT_NUMBER);
  Terminate(run, message, message, SHORT_PAUSE, run.foundSemaphore->value,
            &run.foundSemaphore->name);
}

}  // namespace zv
