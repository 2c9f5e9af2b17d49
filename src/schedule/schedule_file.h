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

// The same fields as they lie in the line: every view points into it, except
// a subject of "none".
struct ScheduleFields {
  std::string_view dayMask, time, errorlevelToken, forcedFlag, subject;
  size_t subjectOffset = 0;  // where the rest behind the flag begins
};
ScheduleFields SplitScheduleLine(std::string_view line);

// The rules a schedule line must pass, in the order in which they are tried.
enum class ScheduleRule {
  None,              // every rule passed
  TooShort,          // fewer than 18 characters with the line end
  NoDayMask,         // a field is missing
  NoTime,
  NoErrorlevel,
  NoForcedFlag,
  NoSubject,
  DayMaskLength,     // the mask has not exactly 7 characters
  TimeLength,        // the time has not exactly 5 characters
  ErrorlevelLength,  // the errorlevel token has more than 3 characters
  ForcedFlagLetter,  // the flag begins with neither Y nor N, in either case
  DayMaskCharacter,  // a mask character is neither "*" nor "-"
};
// The first rule a line of the schedule class breaks, with where: the
// offending field (or character) and its offset in the line; a missing field
// is placed where it was looked for.
struct ScheduleRuleBroken {
  ScheduleRule rule = ScheduleRule::None;
  size_t offset = 0;
  std::string_view field;
};
ScheduleRuleBroken CheckScheduleLine(std::string_view line);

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
