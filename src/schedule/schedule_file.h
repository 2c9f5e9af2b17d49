#pragma once
// The weekly schedule ZVTIMER.CFG, written by the operator: which of its
// lines count, how a schedule line is taken apart, the check that the whole
// file is usable, and the compact form in which the expansion reads it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class TextFile;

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

// The hour and minute of a time field as the run reads them: the leading
// numbers of its first two and its last two characters, wrapped to 16 bits.
struct ScheduleTime {
  int16_t hour = 0;
  int16_t minute = 0;
};
ScheduleTime ReadScheduleTime(std::string_view time);

// The same fields as they lie in the line: every view points into it, except
// a subject of "none".
struct ScheduleFields {
  std::string_view dayMask, time, errorlevelToken, forcedFlag, subject;
  size_t subjectOffset = 0;  // where the rest behind the flag begins
};
ScheduleFields SplitScheduleLine(std::string_view line);

// The rules a schedule line must pass, in the order in which they are tried.
enum class ScheduleRule {
  None,       // every rule passed
  TooShort,   // fewer than 18 characters with the line end
  NoDayMask,  // a field is missing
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
// The same, for a line already split by SplitScheduleLine.
ScheduleRuleBroken CheckScheduleFields(std::string_view line, const ScheduleFields& fields);

// Whether a line of the schedule class passes the rules: at least 18
// characters with its line end, a mask of seven "*" or "-", a time of five
// characters, an errorlevel token of one to three characters and a flag that
// begins with Y or N. The time and errorlevel need not be numbers.
bool IsValidScheduleLine(std::string_view line);

// The schedule lines of a file in file order, each held in a few bytes
// beside its texts, so that a schedule of a million lines fits in a few
// ten megabytes and is never copied whole. Filled a line at a time by
// ScheduleReader.
class CompactSchedule {
 public:
  struct Entry {
    uint32_t block = 0;   // where the entry's texts lie: errorlevel token,
    uint32_t offset = 0;  // forced flag and subject, one after the other
    uint16_t tokenLength = 0;
    uint16_t flagLength = 0;
    uint16_t subjectLength = 0;
    uint8_t days = 0;  // bit p set: "*" at mask position p (0 = Monday)
    int16_t hour = 0;
    int16_t minute = 0;
  };
  // One entry seen through its texts.
  struct View {
    uint8_t days;
    int16_t hour, minute;
    std::string_view errorlevelToken, forcedFlag, subject;
  };

  void Add(const ScheduleEntry& entry);
  // A valid schedule line as SplitScheduleLine gives it; the views need not
  // outlive the call.
  void Add(const ScheduleFields& fields);
  size_t size() const { return entries_.size(); }
  View operator[](size_t i) const;
  // Whether any entry happens on some weekday: a window of a week or more
  // then holds at least one event.
  bool HasAnyDay() const { return anyDay_; }

 private:
  void Add(std::string_view dayMask, ScheduleTime time, std::string_view errorlevelToken,
           std::string_view forcedFlag, std::string_view subject);
  std::string_view Text(const Entry& e) const;
  // Texts go into blocks that are never moved or grown, so that the schedule
  // grows without ever holding two copies of itself.
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockSize_ = 0;  // of the last block
  size_t blockUsed_ = 0;
  std::deque<Entry> entries_;
  bool anyDay_ = false;
};

// How a schedule file was taken.
enum class ScheduleVerdict {
  Valid,           // at least one schedule line, and all of them pass
  BrokenLine,      // a schedule line breaks a rule
  NoScheduleLine,  // nothing but comments and short lines
};

// Reads a schedule a line at a time (each physical line one line, cut to its
// first SCHEDULE_LINE_KEEP characters), validates each line and keeps the schedule lines in
// compact form, so that what is validated is what is expanded.
class ScheduleReader {
 public:
  // Takes one line as read, line end included. false once a line broke a
  // rule: the verdict is then settled and later lines change nothing.
  bool Add(std::string_view line);
  ScheduleVerdict Verdict() const;
  // 1-based number of the line that broke a rule; 0 when none did.
  size_t BrokenLineNumber() const { return brokenLine_; }
  const CompactSchedule& Schedule() const { return schedule_; }
  CompactSchedule TakeSchedule() { return std::move(schedule_); }

 private:
  CompactSchedule schedule_;
  size_t lines_ = 0;
  size_t brokenLine_ = 0;
  bool seenScheduleLine_ = false;
};

// Every line of `file` into `reader`. A last line without a line end is
// not examined; a line longer than 255 characters is classified by its start
// and keeps its first SCHEDULE_LINE_KEEP.
void ReadSchedule(TextFile& file, ScheduleReader& reader);

}  // namespace zv
