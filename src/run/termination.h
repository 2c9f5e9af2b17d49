#pragma once
// The five ways the process ends. Each shows its message, logs it, closes the
// log, deletes the working files, pauses, gives the screen back and ends the
// process with its errorlevel; nothing on the way can stop it.
#include <optional>
#include <string_view>

#include "run/timer_run.h"
#include "support/files.h"

namespace zv {

[[noreturn]] void UserAbortExit(TimerRun& run, std::string_view message);
// With a cause (a failed file operation), stderr gets one more line naming
// the file and the system's reason, after the terminal is given back.
[[noreturn]] void ErrorExit(TimerRun& run, std::string_view message,
                            const std::optional<FileFailure>& cause = std::nullopt);
// Ends with the run's pending errorlevel.
[[noreturn]] void FunctionKeyAbortExit(TimerRun& run, std::string_view message);
// Ends with the run's pending errorlevel; the screen shows " ** Event abort ** ".
[[noreturn]] void EventAbortExit(TimerRun& run, std::string_view message);
// Ends with the value of the run's found abort semaphore, and deletes it.
[[noreturn]] void SemaphoreAbortExit(TimerRun& run, std::string_view message);

// An interrupting signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT): shows and logs
// " ** Interrupted by SIGTERM ** " (the signal's name), cleans up like every
// path but without a pause, and ends the process by that signal.
[[noreturn]] void InterruptedExit(TimerRun& run, int sig);

}  // namespace zv
