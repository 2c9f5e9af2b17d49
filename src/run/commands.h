#pragma once
// The commands that answer at once instead of waiting: the check of the
// settings and schedule files, and the list of the events to come. Both
// read the files of the working directory they are given and write nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dos/text_file.h"
#include "platform/clock.h"
#include "platform/work_dir.h"

namespace zv {

struct PreviewedEvent;

struct CommandOutput {
  std::string out;  // for standard output
  std::string err;  // for standard error
  int exitCode = 0;
};

// Takes standard output a piece at a time.
using OutputWriter = std::function<void(std::string_view)>;

// How a command answers on standard output: lines for people, or JSON for
// programs. Messages on standard error are for people either way.
enum class OutputForm { Human, Json };

// What is printed names the files as `dir` shows them. With `strict`, a
// warning fails the check as an error does. With `write`, standard output is
// handed to it a piece at a time as the check goes (and `out` is left
// empty), so that the report of a large schedule is never held whole, in
// words or JSON Lines alike.
CommandOutput RunCheckCommand(const WorkDir& dir, bool strict = false,
                              const OutputWriter& write = {},
                              const FileReader& reader = SystemFileReader(),
                              OutputForm form = OutputForm::Human);

// The next `count` events the timer would fire if started now and left
// alone, one line each (one JSON object each); exit 1 with the run's
// message when a run would refuse the files.
CommandOutput RunListCommand(const WorkDir& dir, WallClock& clock, int count,
                             const FileReader& reader = SystemFileReader(),
                             OutputForm form = OutputForm::Human);

// Whether a timer waits in `dir`: exit 0 and its process
// id, since when and the event it waits for, with the time left by `clock`;
// 3 when none does (and whether ZVTIMER.LCK is left from one that ended); 1
// when that cannot be told. Reads without writing, and never makes a timer
// that starts meanwhile refuse.
CommandOutput RunStatusCommand(const WorkDir& dir, WallClock& clock,
                               const FileReader& reader = SystemFileReader(),
                               OutputForm form = OutputForm::Human);

// One line of the list: date, weekday, time, exit code, "forced" or blanks,
// the subject, and the notes in brackets.
std::string ListLine(const PreviewedEvent& event);

// The time left until an event `seconds` ahead, rounded down to its two
// largest units: "in 2d 3h", "in 8h 41m", "in 42s"; "due now" once it has
// come.
std::string TimeLeft(int64_t seconds);

}  // namespace zv
