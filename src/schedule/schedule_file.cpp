/*
 * Splits the operator's schedule file into lines, classifies each one, checks schedule lines
 * against a fixed order of rules, and packs the accepted lines into a compact Schedule.
 * LoadScheduleFile opens the file and drives ReadSchedule, which pulls lines through
 * ReadScheduleLine and hands each to ScheduleReader::Add. The reader parses with
 * ParseScheduleLine, appends to its Schedule, and stops for good at the first broken line. The
 * Schedule keeps small records in a deque and their texts in large string blocks; operator[]
 * rebuilds an entry as views into those blocks.
 */
#include "schedule/schedule_file.h"

#include <optional>

#include "dos/text_file.h"
#include "schedule/event_line.h"
#include "text/chars.h"
#include "text/file_names.h"
#include "text/utf8.h"

namespace zv {

namespace {

// The line end counts toward this length: the shortest valid line, "******* 06:30 1 Y" plus its
// line end, is exactly 18 characters.
constexpr size_t MIN_SCHEDULE_LINE = 18;
// Texts go into blocks of this size; a big schedule wastes at most one
// block's tail.
constexpr size_t TEXT_BLOCK = size_t{1} << 20;
static_assert(SCHEDULE_LINE_KEEP < 256, "a field's length is held in one byte");

}  // namespace

LineKind ClassifyLine(std::string_view line) {
  if (!line.empty() && line[0] == ';') return LineKind::Comment;
  if (line.size() < 5) return LineKind::Short;
  return LineKind::Schedule;
}

ParsedScheduleLine ParseScheduleLine(std::string_view line) {
  ParsedScheduleLine parsed;
  if (line.size() < MIN_SCHEDULE_LINE) {
    parsed.rule = ScheduleRule::TooShort;
    parsed.field = line;
    return parsed;
  }
  size_t pos = 0;
  const std::string_view dayMask = NextField(line, pos);
  const std::string_view time = NextField(line, pos);
  const std::string_view errorlevelToken = NextField(line, pos);
  const std::string_view forcedFlag = NextField(line, pos);
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  std::string_view subject = line.substr(pos);
  // The rest is measured before its line end is dropped, so "x\n" has 2 characters and becomes
  // "none", while "xy\n" has 3 and becomes "xy".
  if (subject.size() < 3) {
    subject = "none";
  } else if (subject.back() == '\n') {
    subject.remove_suffix(1);
  }

  auto broken = [&parsed, line](ScheduleRule rule, std::string_view field) {
    parsed.rule = rule;
    // A missing field is an empty view where it was looked for.
    parsed.offset = static_cast<size_t>(field.data() - line.data());
    parsed.field = field;
    return parsed;
  };
  if (dayMask.empty()) return broken(ScheduleRule::NoDayMask, dayMask);
  if (time.empty()) return broken(ScheduleRule::NoTime, time);
  if (errorlevelToken.empty()) return broken(ScheduleRule::NoErrorlevel, errorlevelToken);
  if (forcedFlag.empty()) return broken(ScheduleRule::NoForcedFlag, forcedFlag);
  if (dayMask.size() != 7) return broken(ScheduleRule::DayMaskLength, dayMask);
  if (time.size() != 5) return broken(ScheduleRule::TimeLength, time);
  if (errorlevelToken.size() > 3) return broken(ScheduleRule::ErrorlevelLength, errorlevelToken);
  if (!IsForcedLetter(forcedFlag[0]) && !IsUnforcedLetter(forcedFlag[0]))
    return broken(ScheduleRule::ForcedFlagLetter, forcedFlag);
  // Position i sets bit i, so "*-*-*-*" gives bits 0, 2, 4 and 6, which is 0b1010101; an all "-"
  // mask passes with days 0.
  for (size_t i = 0; i < dayMask.size(); ++i) {
    if (dayMask[i] != '*' && dayMask[i] != '-')
      return broken(ScheduleRule::DayMaskCharacter, dayMask.substr(i, 1));
    if (dayMask[i] == '*') parsed.entry.days = static_cast<uint8_t>(parsed.entry.days | (1u << i));
  }

  parsed.time = time;
  // The hour is read from the whole time and the minute from its fourth character on. The tests
  // show "-9999" giving hour -9999 and minute 99, and "AB:CD" giving 0 and 0.
  parsed.entry.hour = WrapTo16Bits(LeadingNumberOrZero(time));
  parsed.entry.minute = WrapTo16Bits(LeadingNumberOrZero(time.substr(3)));
  parsed.entry.errorlevelToken = errorlevelToken;
  parsed.entry.forcedFlag = forcedFlag;
  // The event line holds no more of the subject than this.
  parsed.entry.subject = Utf8Head(subject, MAX_SUBJECT);
  return parsed;
}

void Schedule::Add(const ScheduleEntry& entry) {
  Stored stored;
  stored.hour = entry.hour;
  stored.minute = entry.minute;
  stored.days = entry.days;
  // Each field comes from a kept line shorter than 256 characters, so each length fits in a byte
  // and the substr calls below append whole fields.
  stored.tokenLength = static_cast<uint8_t>(entry.errorlevelToken.size());
  stored.flagLength = static_cast<uint8_t>(entry.forcedFlag.size());
  stored.subjectLength = static_cast<uint8_t>(entry.subject.size());
  const size_t need = size_t{stored.tokenLength} + stored.flagLength + stored.subjectLength;
  // need stays below 768, so a block that cannot take it is left as it is and a fresh one starts.
  // Reserving the full size up front keeps appends inside a block from reallocating it.
  if (blocks_.empty() || blocks_.back().size() + need > TEXT_BLOCK) {
    blocks_.emplace_back();
    blocks_.back().reserve(TEXT_BLOCK);
  }
  std::string& block = blocks_.back();
  // The position counts across blocks. Offset 100 in the third block is 2 * 1048576 + 100 =
  // 2097252, and operator[] recovers block 2 and offset 100 by division and remainder.
  stored.text = static_cast<uint32_t>((blocks_.size() - 1) * TEXT_BLOCK + block.size());
  block.append(entry.errorlevelToken.substr(0, stored.tokenLength));
  block.append(entry.forcedFlag.substr(0, stored.flagLength));
  block.append(entry.subject.substr(0, stored.subjectLength));
  entries_.push_back(stored);
  anyDay_ = anyDay_ || entry.days != 0;
}

ScheduleEntry Schedule::operator[](size_t i) const {
  const Stored& s = entries_[i];
  std::string_view text(blocks_[s.text / TEXT_BLOCK]);
  text = text.substr(s.text % TEXT_BLOCK);
  ScheduleEntry entry;
  entry.days = s.days;
  entry.hour = s.hour;
  entry.minute = s.minute;
  entry.errorlevelToken = text.substr(0, s.tokenLength);
  entry.forcedFlag = text.substr(s.tokenLength, s.flagLength);
  entry.subject = text.substr(size_t{s.tokenLength} + s.flagLength, s.subjectLength);
  return entry;
}

bool ScheduleReader::Add(std::string_view line) {
  if (broken_) return false;
  if (ClassifyLine(line) != LineKind::Schedule) return true;
  // This is set before parsing, so a broken line also counts as seen; Verdict checks broken_ first
  // and still reports BrokenLine.
  seenScheduleLine_ = true;
  ParsedScheduleLine parsed = ParseScheduleLine(line);
  if (parsed.rule != ScheduleRule::None) {
    broken_ = true;
    return false;
  }
  schedule_.Add(parsed.entry);
  return true;
}

ScheduleVerdict ScheduleReader::Verdict() const {
  if (broken_) return ScheduleVerdict::BrokenLine;
  return seenScheduleLine_ ? ScheduleVerdict::Valid : ScheduleVerdict::NoScheduleLine;
}

std::optional<PhysicalLine> ReadScheduleLine(TextFile& file, std::string& line) {
  std::optional<PhysicalLine> read = ReadPhysicalLine(file, line, SCHEDULE_LINE_KEEP);
  // An unterminated last line gets the line end that the length rules count. A last line of 17
  // characters therefore passes the 18-character minimum just as a terminated one would.
  if (read && !read->terminated) line += '\n';
  return read;
}

void ReadSchedule(TextFile& file, ScheduleReader& reader) {
  std::string line;
  while (ReadScheduleLine(file, line))
    if (!reader.Add(line)) return;
}

ScheduleLoad LoadScheduleFile(const WorkDir& dir, Schedule& schedule, const FileReader& reader,
                              FileFailure* failure) {
  auto file = TextFile::Open(dir, SCHEDULE_FILE, OpenMode::Read, failure, reader);
  if (!file) return ScheduleLoad::OpenFailed;
  ScheduleReader lines(schedule);
  ReadSchedule(*file, lines);
  // The file is closed before its read state is queried. On a read failure the failure is written
  // through failure, which must then be non-null.
  file->Close();
  // A read error is no end of the file: the events behind it would be
  // missing, and the run would wait for the wrong one.
  if (file->ReadFailed()) {
    *failure = file->Failure();
    return ScheduleLoad::OpenFailed;
  }
  // A file whose masks are all "-" is Valid line by line but still loads as Invalid.
  if (lines.Verdict() != ScheduleVerdict::Valid || !schedule.HasAnyDay())
    return ScheduleLoad::Invalid;
  return ScheduleLoad::Valid;
}

}  // namespace zv
