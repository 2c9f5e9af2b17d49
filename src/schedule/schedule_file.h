#pragma once
// The weekly schedule ZVTIMER.CFG, written by the operator: which of its
// lines count, how a schedule line is taken apart and checked against the
// rules, and the schedule as the run holds it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class FileReader;
class WorkDir;
class TextFile;
struct FileFailure;
struct PhysicalLine;

// A line longer than the readers take is one line all the same: a schedule
// line keeps this many characters in front of its line end.
inline constexpr size_t SCHEDULE_LINE_KEEP = 254;

enum class LineKind { Comment, Short, Schedule };
// A ";" in column 1 makes a comment; fewer than 5 characters with the line
// end make a short line, which is ignored.
LineKind ClassifyLine(std::string_view line);

// One schedule line as the expansion takes it. The texts are views: into
// the line it was parsed from, or into the Schedule that holds it.
struct ScheduleEntry {
  uint8_t days = 0;  // bit p set: "*" at mask position p (0 = Monday)
  // The leading numbers of the time's first two and its last two
  // characters, wrapped to 16 bits.
  int16_t hour = 0;
  int16_t minute = 0;
  std::string_view errorlevelToken;
  std::string_view forcedFlag;
  // Without its line end and cut to what an event line holds; "none" when
  // the rest of the line behind the flag, line end included, has fewer than
  // 3 characters.
  std::string_view subject;
};

// The rules a schedule line must pass, in the order in which they are tried.
enum class ScheduleRule {
  None,       // every rule passed
  TooShort,   // fewer than 18 characters with the line end
  NoDayMask,  // a field is missing
  NoTime,
  NoErrorlevel,
  NoForcedFlag,
  DayMaskLength,     // the mask has not exactly 7 characters
  TimeLength,        // the time has not exactly 5 characters
  ErrorlevelLength,  // the errorlevel token has more than 3 characters
  ForcedFlagLetter,  // the flag begins with neither Y nor N, in either case
  DayMaskCharacter,  // a mask character is neither "*" nor "-"
};

// A line of the schedule class taken apart at blanks and tabs: the first
// rule it breaks, with where (the offending field or character and its
// offset in the line; a missing field is placed where it was looked for),
// and when it breaks none, its entry and its time as written.
struct ParsedScheduleLine {
  ScheduleRule rule = ScheduleRule::None;
  size_t offset = 0;
  std::string_view field;
  ScheduleEntry entry;
  std::string_view time;
};
ParsedScheduleLine ParseScheduleLine(std::string_view line);

// The schedule lines of a file in file order. Each entry is held in a few
// bytes beside its texts, in blocks that are never moved or grown, so that a
// schedule of a million lines fits in a few ten megabytes and grows without
// ever holding two copies of itself.
class Schedule {
 public:
  void Add(const ScheduleEntry& entry);
  size_t size() const { return entries_.size(); }
  ScheduleEntry operator[](size_t i) const;
  // Whether any entry happens on some weekday: a window of a week or more
  // then holds at least one event.
  bool HasAnyDay() const { return anyDay_; }

 private:
  struct Stored {
    uint32_t text = 0;  // where its texts lie, one after the other
    int16_t hour = 0;
    int16_t minute = 0;
    uint8_t days = 0;
    uint8_t tokenLength = 0;  // a kept line is shorter than 256 characters
    uint8_t flagLength = 0;
    uint8_t subjectLength = 0;
  };
  std::vector<std::string> blocks_;  // each of TEXT_BLOCK bytes at the most
  std::deque<Stored> entries_;
  bool anyDay_ = false;
};

// How a schedule file was taken.
enum class ScheduleVerdict {
  Valid,           // at least one schedule line, and all of them pass
  BrokenLine,      // a schedule line breaks a rule
  NoScheduleLine,  // nothing but comments and short lines
};

// Takes a schedule a line at a time, validates each line and keeps the
// schedule lines in `schedule`, so that what is validated is what is
// expanded.
class ScheduleReader {
 public:
  explicit ScheduleReader(Schedule& schedule) : schedule_(schedule) {}
  // Takes one line as read, line end included. false once a line broke a
  // rule: the verdict is then settled and later lines change nothing.
  bool Add(std::string_view line);
  ScheduleVerdict Verdict() const;

 private:
  Schedule& schedule_;
  bool broken_ = false;
  bool seenScheduleLine_ = false;
};

// Reads the next line of a schedule file as the run takes it: a line longer
// than 255 characters keeps its first SCHEDULE_LINE_KEEP, and the last line
// counts without its line end too (editors and printf leave it off), so it
// is given one here. Nothing at the end of the file or when a read failed.
std::optional<PhysicalLine> ReadScheduleLine(TextFile& file, std::string& line);

// Every line of `file` into `reader`; a line longer than 255 characters is
// classified by its start.
void ReadSchedule(TextFile& file, ScheduleReader& reader);

enum class ScheduleLoad {
  Valid,       // at least one schedule line, all of them valid, one with a "*"
  OpenFailed,  // ZVTIMER.CFG cannot be opened or read (`failure` says why)
  Invalid,     // refused, or no mask holds a "*"
};
// Reads ZVTIMER.CFG once through `reader` into `schedule` and validates it,
// the way a start-up takes it.
ScheduleLoad LoadScheduleFile(const WorkDir& dir, Schedule& schedule, const FileReader& reader,
                              FileFailure* failure);

}  // namespace zv
