#include "run/termination.h"

#include <cstdio>

#include "log/log_file.h"
#include "screen/main_window.h"
#include "semaphore/semaphores.h"
#include "support/dos/text_file.h"
#include "support/process_exit.h"
#include "support/signals.h"
#include "support/tick_timer.h"

namespace zv {
namespace {

int16_t pendingErrorlevel = 0;

constexpr int32_t kLongPause = 36;  // user abort and error: time to read why
constexpr int32_t kShortPause = 18;

struct Path {
  int32_t pause;
  bool deleteAbortSemaphore;
};

// Every way out runs the same steps in the same order; nothing on the way
// may stop it, so every result is ignored. This is all of it before the
// pause.
void ReportAndCleanUp(std::string_view shown, std::string_view logged, bool deleteAbortSemaphore) {
  ShowMessage(shown);
  WriteLogLine(logged);
  CloseLog();
  // The working files belong to the timer that holds the directory's lock:
  // before it is held they may be another running timer's.
  if (WorkingDirectoryLocked()) {
    DeleteWaitSemaphore();
    DeleteFile("EVENTS.TMP");
    DeleteFile("NEXTEVEN.DAT");
    if (deleteAbortSemaphore && !FoundSemaphoreName().empty()) DeleteFile(FoundSemaphoreName());
  }
}

[[noreturn]] void Terminate(std::string_view shown, std::string_view logged, const Path& path,
                            int16_t errorlevel) {
  ReportAndCleanUp(shown, logged, path.deleteAbortSemaphore);
  PauseTicks(path.pause);
  RestoreScreen();
  EndProcess(errorlevel);
}

}  // namespace

void SetPendingErrorlevel(int16_t errorlevel) { pendingErrorlevel = errorlevel; }
int16_t PendingErrorlevel() { return pendingErrorlevel; }

void UserAbortExit(std::string_view message) {
  Terminate(message, message, {kLongPause, false}, 2);
}

void ErrorExit(std::string_view message, const std::optional<FileFailure>& cause) {
  if (cause) SetExitReason("zvtimer: " + cause->path + ": " + cause->reason + "\n");
  Terminate(message, message, {kLongPause, false}, 1);
}

void FunctionKeyAbortExit(std::string_view message) {
  Terminate(message, message, {kShortPause, false}, pendingErrorlevel);
}

void EventAbortExit(std::string_view message) {
  // The log names the errorlevel; the screen does not.
  Terminate(" ** Event abort ** ", message, {kShortPause, false}, pendingErrorlevel);
}

void InterruptedExit(int sig) {
  char message[80];
  std::snprintf(message, sizeof message, " ** Interrupted by %s ** ", SignalName(sig));
  ReportAndCleanUp(message, message, false);
  // No pause: whoever sent the signal wants the process gone now.
  RestoreScreen();
  EndProcessBySignal(sig);
}

void SemaphoreAbortExit(std::string_view message) {
  Terminate(message, message, {kShortPause, true}, AbortValue());
}

}  // namespace zv
