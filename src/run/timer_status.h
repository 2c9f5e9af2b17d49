#pragma once
// Whether a timer waits in a directory, as its locks and ZVTIMER.LCK tell,
// gathered once for everyone who asks: --status, the check's look, the
// preview's word on what a run would stop at, and a run that is refused.
// Looks without writing, and never makes a timer that starts meanwhile
// refuse.
#include <cstdint>
#include <optional>
#include <string>

#include "dos/text_file.h"
#include "platform/files.h"
#include "platform/work_dir.h"
#include "run/json_output.h"

namespace zv {

// The status of `dir` (StatusReport::now left 0): nothing, with `failure`
// set, when it cannot be told.
std::optional<StatusReport> GatherStatus(const WorkDir& dir, const FileReader& reader,
                                         FileFailure* failure);

// "2026-12-13 09:12:05" of a clock value.
std::string DateAndTime(int64_t value);

// The timer a status names, in words: "process 1234, since 2026-12-13
// 09:12:05" (" on host NAME" after the process for another host's), or
// "its process id is not recorded".
std::string TimerInWords(const StatusReport& status);

// "another timer is waiting in this directory: process 1234, since ...",
// when one waits; nothing when none does.
std::optional<std::string> AnotherTimerWaiting(const WorkDir& dir, const FileReader& reader);
// Why a run is refused by another timer, in words for the line after its
// message: that timer as --status names it, or, once it has ended, that one
// held the directory.
std::string WhyAnotherTimer(const WorkDir& dir, const FileReader& reader);

// What the working files left by a timer that did not end cleanly are.
inline constexpr const char* LEFTOVER_TEXT =
    "left by a timer that did not end cleanly; the next start replaces it";

}  // namespace zv
