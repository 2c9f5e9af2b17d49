#include "schedule/schedule_file.h"

#include "schedule/event_line.h"
#include "support/dos/text_file.h"

namespace zv {

namespace {

constexpr size_t MIN_SCHEDULE_LINE = 18;

size_t SkipSeparators(std::string_view line, size_t pos) {
  while (pos < line.size() && IsFieldSeparator(line[pos])) ++pos;
  return pos;
}

bool IsFlagLetter(char c) { return c == 'Y' || c == 'y' || c == 'N' || c == 'n'; }

}  // namespace

LineKind ClassifyLine(std::string_view line) {
  if (!line.empty() && line[0] == ';') return LineKind::Comment;
  if (line.size() < 5) return LineKind::Short;
  return LineKind::Schedule;
}

ScheduleEntry ParseScheduleLine(std::string_view line) {
  ScheduleEntry entry;
  size_t pos = 0;
  entry.dayMask = NextField(line, pos);
  entry.time = NextField(line, pos);
  entry.errorlevelToken = NextField(line, pos);
  entry.forcedFlag = NextField(line, pos);
  std::string_view rest = line.substr(SkipSeparators(line, pos));
  if (rest.size() < 3) {
    entry.subject = "none";
  } else {
    if (rest.back() == '\n') rest.remove_suffix(1);
    entry.subject = rest;
  }
  std::string_view time = entry.time;
  entry.hour = WrapTo16Bits(LeadingNumberOrZero(time));
  entry.minute = WrapTo16Bits(time.size() > 3 ? LeadingNumberOrZero(time.substr(3)) : 0);
  return entry;
}

bool IsValidScheduleLine(std::string_view line) {
  if (line.size() < MIN_SCHEDULE_LINE) return false;
  ScheduleEntry entry = ParseScheduleLine(line);
  if (entry.dayMask.empty() || entry.time.empty() || entry.errorlevelToken.empty() ||
      entry.forcedFlag.empty() || entry.subject.empty())
    return false;
  if (entry.dayMask.size() != 7 || entry.time.size() != 5 || entry.errorlevelToken.size() > 3)
    return false;
  if (!IsFlagLetter(entry.forcedFlag[0])) return false;
  for (char c : entry.dayMask)
    if (c != '*' && c != '-') return false;
  return true;
}

int ValidateSchedule() {
  auto file = TextFile::Open(SCHEDULE_FILE, OpenMode::Read);
  if (!file) return 1;
  bool seenScheduleLine = false;
  std::string line;
  while (std::optional<PhysicalLine> read = ReadPhysicalLine(*file, line, SCHEDULE_LINE_KEEP)) {
    // A last line without a line end is not examined, however long it is.
    if (!read->terminated) break;
    if (ClassifyLine(line) != LineKind::Schedule) continue;
    seenScheduleLine = true;
    if (!IsValidScheduleLine(line)) {
      file->Close();
      return 1;
    }
  }
  file->Close();
  return seenScheduleLine ? 0 : 1;
}

}  // namespace zv
