#pragma once
// The ways a run ends. A way out is decided as an Ending (what to show and
// log, how long to pause, the errorlevel or the signal, the reason lines);
// Finish carries it out — message, log, clean-up, pause, screen given back —
// and hands main the Outcome, which restores the terminal, writes the
// reason lines on stderr and ends the process. Nothing here ends it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "run/timer_run.h"
#include "semaphore/semaphores.h"

namespace zv {

// What main does once the run is over.
struct Outcome {
  int exitCode = 0;  // 0..255
  int signal = 0;    // not 0: the process ends by this signal instead
  // Lines for stderr (each with its line end), written once the terminal
  // is given back so that they stay on the operator's screen.
  std::vector<std::string> reasonLines;
};

struct Ending {
  std::string shown;   // on the message row
  std::string logged;  // in the log
  int32_t pause = 0;   // ticks, before the screen is given back
  int16_t errorlevel = 0;
  int signal = 0;
  std::string abortSemaphore;  // deleted with the working files
  std::vector<std::string> reasonLines;
};

using MaybeEnding = std::optional<Ending>;

Ending UserAbort();
Ending ErrorEnding(std::string_view message);
// With a cause (a failed file operation of `dir`), one reason line names the
// file as `dir` shows it and the system's reason.
Ending ErrorEnding(std::string_view message, const WorkDir& dir,
                   const std::optional<FileFailure>& cause);
// A refused settings or schedule file: the error exit's message, and the
// check's findings for that file as the reason lines.
Ending Refusal(std::string_view message, std::vector<std::string> findings);
// " Error: Unable to delete ZVABORT.7 ", for an abort semaphore that stays.
Ending UndeletableSemaphore(const AbortSemaphore& semaphore, const WorkDir& dir,
                            const std::optional<FileFailure>& cause);
Ending FunctionKeyAbort(int key, int16_t errorlevel);
// The screen shows " ** Event abort ** "; the log names the errorlevel.
Ending EventAbort(int16_t errorlevel);
// Ends with the semaphore's value, and deletes it.
Ending SemaphoreAbort(const AbortSemaphore& semaphore);
// An interrupting signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT): shows and logs
// " ** Interrupted by SIGTERM ** " (the signal's name), cleans up like every
// way out but without a pause, and ends the process by that signal.
Ending Interrupted(int sig);

// Carries the ending out in the same steps and order for every way out;
// nothing on the way can stop it.
Outcome Finish(TimerRun& run, const Ending& ending);

}  // namespace zv
