#pragma once
// The five ways the process ends. Each shows its message, logs it, closes the
// log, deletes the working files, pauses, gives the screen back and ends the
// process with its errorlevel; nothing on the way can stop it.
#include <cstdint>
#include <optional>
#include <string_view>

#include "support/files.h"

namespace zv {

[[noreturn]] void UserAbortExit(std::string_view message);
// With a cause (a failed file operation), stderr gets one more line naming
// the file and the system's reason, after the terminal is given back.
[[noreturn]] void ErrorExit(std::string_view message,
                            const std::optional<FileFailure>& cause = std::nullopt);
// Ends with the pending errorlevel.
[[noreturn]] void FunctionKeyAbortExit(std::string_view message);
// Ends with the pending errorlevel; the screen shows " ** Event abort ** ".
[[noreturn]] void EventAbortExit(std::string_view message);
// Ends with the abort value; deletes the abort semaphore that was found.
[[noreturn]] void SemaphoreAbortExit(std::string_view message);

// An interrupting signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT): shows and logs
// " ** Interrupted by SIGTERM ** " (the signal's name), cleans up like every
// path but without a pause, and ends the process by that signal.
[[noreturn]] void InterruptedExit(int sig);

void SetPendingErrorlevel(int16_t errorlevel);
int16_t PendingErrorlevel();

}  // namespace zv
