#pragma once
// The check of a schedule file for an operator: every rule the run applies,
// as an error at the line and column where it breaks, and warnings for what
// the run accepts but an operator almost never means. Findings are
// returned, never printed.
#include <cstdint>

#include "support/diagnostic.h"

namespace zv {

class TextFile;

// Reads the schedule from `file` the way the run does and checks it.
// `functionKeys` are the errorlevels of F1 to F10 as the settings give them
// (0 and NOT_ASSIGNED for none), for the warning about an event that ends
// with a function key's errorlevel. `lines` counts the event lines: the
// schedule lines that are neither comments nor short lines.
FileCheck CheckSchedule(TextFile& file, const int16_t (&functionKeys)[10]);
// The same for ZVTIMER.CFG in the current directory; an error when it
// cannot be opened.
FileCheck CheckScheduleFile(const int16_t (&functionKeys)[10]);

}  // namespace zv
