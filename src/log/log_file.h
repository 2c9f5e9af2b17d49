#pragma once
// ZVTIMER.LOG: a header per run, a time-stamped line per logged message, two
// empty lines at the end of the run.
#include <string>
#include <string_view>

namespace zv {

// 0, or 5 when logging is on and the file cannot be opened.
int OpenLog();
// Does nothing while the log is not open.
void WriteLogLine(std::string_view message);
void CloseLog();
std::string FormatLogDateLabel();

}  // namespace zv
