#pragma once
// ZVTIMER.LOG: a header per run, a time-stamped line per logged message, two
// empty lines at the end of the run.
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// 0 when the log is open or logging is off, 5 when logging is on and the
// file cannot be opened. Uses LoggingOn and LogPath of the settings.
int OpenLog();
// Does nothing while the log is not open.
void WriteLogLine(std::string_view message);
// Writes the two empty lines of the run's end and closes; nothing while the
// log is not open.
void CloseLog();
// "5 Jan 2026 09:07:03" for the present moment, from one clock reading.
std::string FormatLogDateLabel();

// LogPath followed by "/ZVTIMER.LOG"; "ZVTIMER.LOG" in the working directory
// when LogPath is empty; nothing when LogPath names a drive, which this
// system does not have.
std::optional<std::string> LogFilePath(std::string_view logPath);

// Why the log file of `logPath` could not be opened, found without writing
// or creating anything; nothing when it could be.
std::optional<std::string> WhyNoLogFile(std::string_view logPath);

}  // namespace zv
