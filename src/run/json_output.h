#pragma once
// The commands' answers for other programs to read: JSON objects, one a
// line (JSON Lines). Texts from outside go in as valid UTF-8: valid
// sequences as they are, every control escaped ("\u001b", also DEL and the
// C1 controls, which a terminal showing the line might obey), and each byte
// that is no part of valid UTF-8 as U+FFFD. This is the one place that
// writes JSON.
#include <cstdint>
#include <string>
#include <string_view>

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
// column where known, severity, message.
std::string FindingJsonLine(std::string_view file, const Diagnostic& diagnostic);

// What the check found in one file, as a line: type "file", file, lines,
// errors, warnings.
std::string FileJsonLine(std::string_view file, const FileCheck& check);

}  // namespace zv
