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

ScheduleFields SplitScheduleLine(std::string_view line) {
  ScheduleFields fields;
  size_t pos = 0;
  fields.dayMask = NextField(line, pos);
  fields.time = NextField(line, pos);
  fields.errorlevelToken = NextField(line, pos);
  fields.forcedFlag = NextField(line, pos);
  fields.subjectOffset = SkipSeparators(line, pos);
  std::string_view rest = line.substr(fields.subjectOffset);
  if (rest.size() < 3) {
    fields.subject = "none";
  } else {
    if (rest.back() == '\n') rest.remove_suffix(1);
    fields.subject = rest;
  }
  return fields;
}

ScheduleEntry ParseScheduleLine(std::string_view line) {
  ScheduleFields fields = SplitScheduleLine(line);
  ScheduleEntry entry;
  entry.dayMask = fields.dayMask;
  entry.time = fields.time;
  entry.errorlevelToken = fields.errorlevelToken;
  entry.forcedFlag = fields.forcedFlag;
  entry.subject = fields.subject;
  std::string_view time = entry.time;
  entry.hour = WrapTo16Bits(LeadingNumberOrZero(time));
  entry.minute = WrapTo16Bits(time.size() > 3 ? LeadingNumberOrZero(time.substr(3)) : 0);
  return entry;
}

ScheduleRuleBroken CheckScheduleLine(std::string_view line) {
  if (line.size() < MIN_SCHEDULE_LINE) return {ScheduleRule::TooShort, 0, line};
  ScheduleFields f = SplitScheduleLine(line);
  auto at = [line](ScheduleRule rule, std::string_view field) {
    // Every field but a "none" subject lies inside the line.
    size_t offset = field.data() >= line.data() && field.data() <= line.data() + line.size()
                        ? static_cast<size_t>(field.data() - line.data())
                        : line.size();
    return ScheduleRuleBroken{rule, offset, field};
  };
  if (f.dayMask.empty()) return at(ScheduleRule::NoDayMask, f.dayMask);
  if (f.time.empty()) return at(ScheduleRule::NoTime, f.time);
  if (f.errorlevelToken.empty()) return at(ScheduleRule::NoErrorlevel, f.errorlevelToken);
  if (f.forcedFlag.empty()) return at(ScheduleRule::NoForcedFlag, f.forcedFlag);
  if (f.subject.empty()) return at(ScheduleRule::NoSubject, f.subject);
  if (f.dayMask.size() != 7) return at(ScheduleRule::DayMaskLength, f.dayMask);
  if (f.time.size() != 5) return at(ScheduleRule::TimeLength, f.time);
  if (f.errorlevelToken.size() > 3) return at(ScheduleRule::ErrorlevelLength, f.errorlevelToken);
  if (!IsFlagLetter(f.forcedFlag[0])) return at(ScheduleRule::ForcedFlagLetter, f.forcedFlag);
  for (size_t i = 0; i < f.dayMask.size(); ++i)
    if (f.dayMask[i] != '*' && f.dayMask[i] != '-')
      return at(ScheduleRule::DayMaskCharacter, f.dayMask.substr(i, 1));
  return {};
}

bool IsValidScheduleLine(std::string_view line) { return CheckScheduleLine(line).rule == ScheduleRule::None; }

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
