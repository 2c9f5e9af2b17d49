#pragma once
// The commands' answers for other programs to read: JSON objects, one a
// line (JSON Lines). Texts from outside go in as valid UTF-8: valid
// sequences as they are, every control escaped ("\u001b", also DEL and the
// C1 controls, which a terminal showing the line might obey), and each byte
// that is no part of valid UTF-8 as U+FFFD. This is the one place that
// writes JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/event_line.h"
#include "text/diagnostic.h"

namespace zv {

struct PreviewedEvent;

// The local time of a clock value in ISO 8601 with the zone's offset then:
// "2026-03-12T06:30:00+01:00" (seconds in the offset only where it has some).
std::string IsoLocalTime(int64_t value);

// One event of the list, as a line: time, unix, day, exit, forced, subject,
// notes.
std::string EventJsonLine(const PreviewedEvent& event);

// One finding of the check, as a line: type "finding", file, line and
// column where known, severity ("error", "warning" or "note"), message.
std::string FindingJsonLine(std::string_view file, const Diagnostic& diagnostic);

// What the check found in one file, as a line: type "file", file, lines,
// errors, warnings, notes.
std::string FileJsonLine(std::string_view file, const FileCheck& check);

// What the check found in the directory beside the two files, as a line:
// type "directory", directory, errors, warnings, notes.
std::string DirectoryJsonLine(std::string_view name, const FileCheck& check);

// What --status found.
struct StatusReport {
  bool waiting = false;
  // The timer's process and when it started (a clock value), as ZVTIMER.LCK
  // records them; nothing where it records none. Also when no timer waits:
  // the one that left the record.
  std::optional<int64_t> pid;
  std::optional<int64_t> since;
  std::string host;           // the host the record names, when it is another one
  std::optional<Event> next;  // the event it waits for, once chosen
  int64_t now = 0;            // the clock value the time left is counted from
  // When no timer waits: the working files left behind, and whether the
  // record names a timer that no longer runs.
  std::vector<std::string> leftovers;
  bool staleLock = false;
  // While one waits: the operator's files saved since it read them.
  std::vector<std::string> changed;
};

// The status as one line: state "waiting" with pid, since, host, next (an
// object as a line of the list), seconds_left (0 once due) and changed
// (the names of the files saved since the timer read them), or state
// "none" with leftovers and stale_lock.
std::string StatusJsonLine(const StatusReport& status);

}  // namespace zv
