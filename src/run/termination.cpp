#include "run/termination.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "dos/dos_files.h"
#include "dos/text_file.h"
#include "platform/signals.h"
#include "run/service_status.h"
#include "screen/main_window.h"
#include "text/exit_codes.h"
#include "text/file_names.h"

namespace zv {
namespace {

constexpr int32_t LONG_PAUSE = 36;  // user abort and error: time to read why
constexpr int32_t SHORT_PAUSE = 18;

Ending Plain(std::string message, int32_t pause, int16_t errorlevel) {
  Ending ending;
  ending.shown = message;
  ending.logged = std::move(message);
  ending.pause = pause;
  ending.errorlevel = errorlevel;
  return ending;
}

// Closing messages stay within the 79 characters of a message. The
// compiler checks each format against its arguments.
[[gnu::format(printf, 1, 2)]] std::string Message(const char* format, ...) {
  char text[80];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

Ending UserAbort() { return Plain(" ** User abort ** ", LONG_PAUSE, EXIT_ESC); }

Ending ErrorEnding(std::string_view message) {
  return Plain(std::string(message), LONG_PAUSE, EXIT_ERROR);
}

Ending ErrorEnding(std::string_view message, const WorkDir& dir,
                   const std::optional<FileFailure>& cause) {
  Ending ending = ErrorEnding(message);
  if (cause) ending.reasonLines.push_back(FileFailureLine(dir, *cause));
  return ending;
}

Ending Refusal(std::string_view message, std::vector<std::string> findings) {
  Ending ending = ErrorEnding(message);
  ending.reasonLines = std::move(findings);
  return ending;
}

Ending UndeletableSemaphore(const AbortSemaphore& semaphore, const WorkDir& dir,
                            const std::optional<FileFailure>& cause) {
  return ErrorEnding(Message(" Error: Unable to delete %s ", semaphore.name.c_str()), dir, cause);
}

Ending FunctionKeyAbort(int key, int16_t errorlevel) {
  return Plain(Message(" ** Function key abort <F%d> ** ", key), SHORT_PAUSE, errorlevel);
}

Ending EventAbort(int16_t errorlevel) {
  Ending ending =
      Plain(Message(" ** Event abort (errorlevel %d) ** ", errorlevel), SHORT_PAUSE, errorlevel);
  ending.shown = " ** Event abort ** ";
  return ending;
}

Ending SemaphoreAbort(const AbortSemaphore& semaphore) {
  Ending ending = Plain(Message(" ** Semaphore abort (errorlevel %d) ** ", semaphore.value),
                        SHORT_PAUSE, semaphore.value);
  ending.abortSemaphore = semaphore.name;
  return ending;
}

Ending Interrupted(int sig) {
  // No pause: whoever sent the signal wants the process gone now.
  Ending ending = Plain(Message(" ** Interrupted by %s ** ", SignalName(sig)), 0, 0);
  ending.signal = sig;
  return ending;
}

Outcome Finish(TimerRun& run, const Ending& ending) {
  // Every result on the way is ignored: nothing may stop a way out.
  ShowMessage(run.env.console, ending.shown);
  run.log.WriteLine(ending.logged);
  run.log.Close();
  TellEnding(run, ending.logged);
  // The working files belong to the timer that holds the directory's lock:
  // before it is held they may be another running timer's, and so they are
  // once the lock record names another live timer.
  if (run.lock.Locked() && run.lock.CheckRecord(run.env.dir) == LockResult::Locked) {
    DeleteWaitSemaphore(run.env.dir);
    DeleteFile(run.env.dir, EVENT_LIST_FILE);
    DeleteFile(run.env.dir, NEXT_EVENT_FILE);
    if (!ending.abortSemaphore.empty()) DeleteFile(run.env.dir, ending.abortSemaphore);
  }
  run.ticks.Pause(ending.pause);
  RestoreScreen(run.env.console);
  Outcome outcome;
  outcome.exitCode = ending.errorlevel & 0xFF;
  outcome.signal = ending.signal;
  outcome.reasonLines = ending.reasonLines;
  return outcome;
}

}  // namespace zv
