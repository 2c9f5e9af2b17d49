#pragma once
// The weekly schedule ZVTIMER.CFG, written by the operator: which of its
// lines count, how a schedule line is taken apart, and the check that the
// whole file is usable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

// A line longer than the readers take is one line all the same: a schedule
// line keeps this many characters in front of its line end.
inline constexpr size_t SCHEDULE_LINE_KEEP = 254;

enum class LineKind { Comment, Short, Schedule };
// A ";" in column 1 makes a comment; fewer than 5 characters with the line
// end make a short line, which is ignored.
LineKind ClassifyLine(std::string_view line);

// One schedule line taken apart at blanks and tabs. The subject has no line
// end; it is "none" when the rest of the line behind the flag, line end
// included, has fewer than 3 characters.
struct ScheduleEntry {
  std::string dayMask;
  std::string time;
  int16_t hour = 0;
  int16_t minute = 0;
  std::string errorlevelToken;
  std::string forcedFlag;
  std::string subject;
};
ScheduleEntry ParseScheduleLine(std::string_view line);

// Whether a line of the schedule class passes the rules: at least 18
// characters with its line end, a mask of seven "*" or "-", a time of five
// characters, an errorlevel token of one to three characters and a flag that
// begins with Y or N. The time and errorlevel need not be numbers.
bool IsValidScheduleLine(std::string_view line);

// Reads ZVTIMER.CFG: 0 when it is valid, 1 when it cannot be opened, a
// schedule line breaks a rule or there is no schedule line at all. A last
// line without a line end is not examined; a line longer than 255 characters
// is classified by its start and keeps its first SCHEDULE_LINE_KEEP.
int ValidateSchedule();

}  // namespace zv
