#include "schedule/schedule_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "schedule/event_line.h"
#include "support/console/utf8.h"
#include "support/dos/text_file.h"

namespace zv {

namespace {

constexpr size_t MIN_SCHEDULE_LINE = 18;
// Text blocks start small, since most schedules are a few dozen lines, and
// double up to a megabyte, past which a big schedule wastes at most one
// block's tail.
constexpr size_t FIRST_TEXT_BLOCK = size_t{1} << 9;
constexpr size_t TEXT_BLOCK = size_t{1} << 20;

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

ScheduleTime ReadScheduleTime(std::string_view time) {
  return {WrapTo16Bits(LeadingNumberOrZero(time)),
          WrapTo16Bits(time.size() > 3 ? LeadingNumberOrZero(time.substr(3)) : 0)};
}

ScheduleEntry ParseScheduleLine(std::string_view line) {
  ScheduleFields fields = SplitScheduleLine(line);
  ScheduleEntry entry;
  entry.dayMask = fields.dayMask;
  entry.time = fields.time;
  entry.errorlevelToken = fields.errorlevelToken;
  entry.forcedFlag = fields.forcedFlag;
  entry.subject = fields.subject;
  ScheduleTime t = ReadScheduleTime(fields.time);
  entry.hour = t.hour;
  entry.minute = t.minute;
  return entry;
}

ScheduleRuleBroken CheckScheduleLine(std::string_view line) {
  if (line.size() < MIN_SCHEDULE_LINE) return {ScheduleRule::TooShort, 0, line};
  return CheckScheduleFields(line, SplitScheduleLine(line));
}

ScheduleRuleBroken CheckScheduleFields(std::string_view line, const ScheduleFields& f) {
  if (line.size() < MIN_SCHEDULE_LINE) return {ScheduleRule::TooShort, 0, line};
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

bool IsValidScheduleLine(std::string_view line) {
  return CheckScheduleLine(line).rule == ScheduleRule::None;
}

namespace {

uint16_t Length16(std::string_view text) {
  return static_cast<uint16_t>(std::min<size_t>(text.size(), std::numeric_limits<uint16_t>::max()));
}

}  // namespace

void CompactSchedule::Add(const ScheduleEntry& entry) {
  Add(entry.dayMask, ScheduleTime{entry.hour, entry.minute}, entry.errorlevelToken,
      entry.forcedFlag, entry.subject);
}

void CompactSchedule::Add(const ScheduleFields& fields) {
  Add(fields.dayMask, ReadScheduleTime(fields.time), fields.errorlevelToken, fields.forcedFlag,
      fields.subject);
}

void CompactSchedule::Add(std::string_view dayMask, ScheduleTime time,
                          std::string_view errorlevelToken, std::string_view forcedFlag,
                          std::string_view subjectText) {
  Entry e;
  for (size_t p = 0; p < 7 && p < dayMask.size(); ++p)
    if (dayMask[p] == '*') e.days = static_cast<uint8_t>(e.days | (1u << p));
  anyDay_ = anyDay_ || e.days != 0;
  e.hour = time.hour;
  e.minute = time.minute;
  // The event line holds no more of the subject than this, so no more is kept.
  std::string_view subject = Utf8Head(subjectText, MAX_SUBJECT);
  e.tokenLength = Length16(errorlevelToken);
  e.flagLength = Length16(forcedFlag);
  e.subjectLength = Length16(subject);
  size_t need = size_t{e.tokenLength} + e.flagLength + e.subjectLength;
  if (blocks_.empty() || blockUsed_ + need > blockSize_) {
    size_t next = blocks_.empty() ? FIRST_TEXT_BLOCK : std::min(blockSize_ * 2, TEXT_BLOCK);
    blockSize_ = std::max(next, need);
    // Every byte is written before it is read, so the block is not cleared.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::memcpy(at, errorlevelToken.data(), e.tokenLength);
  std::memcpy(at + e.tokenLength, forcedFlag.data(), e.flagLength);
  std::memcpy(at + e.tokenLength + e.flagLength, subject.data(), e.subjectLength);
  e.block = static_cast<uint32_t>(blocks_.size() - 1);
  e.offset = static_cast<uint32_t>(blockUsed_);
  blockUsed_ += need;
  entries_.push_back(e);
}

std::string_view CompactSchedule::Text(const Entry& e) const {
  return {blocks_[e.block].get() + e.offset,
          size_t{e.tokenLength} + e.flagLength + e.subjectLength};
}

CompactSchedule::View CompactSchedule::operator[](size_t i) const {
  const Entry& e = entries_[i];
  std::string_view text = Text(e);
  return {e.days,
          e.hour,
          e.minute,
          text.substr(0, e.tokenLength),
          text.substr(e.tokenLength, e.flagLength),
          text.substr(size_t{e.tokenLength} + e.flagLength)};
}

bool ScheduleReader::Add(std::string_view line) {
  if (brokenLine_ != 0) return false;
  ++lines_;
  if (ClassifyLine(line) != LineKind::Schedule) return true;
  seenScheduleLine_ = true;
  // Split once, for the rules and the compact form alike.
  ScheduleFields fields = SplitScheduleLine(line);
  if (CheckScheduleFields(line, fields).rule != ScheduleRule::None) {
    brokenLine_ = lines_;
    return false;
  }
  schedule_.Add(fields);
  return true;
}

ScheduleVerdict ScheduleReader::Verdict() const {
  if (brokenLine_ != 0) return ScheduleVerdict::BrokenLine;
  return seenScheduleLine_ ? ScheduleVerdict::Valid : ScheduleVerdict::NoScheduleLine;
}

void ReadSchedule(TextFile& file, ScheduleReader& reader) {
  std::string line;
  while (std::optional<PhysicalLine> read = ReadPhysicalLine(file, line, SCHEDULE_LINE_KEEP)) {
    // A last line without a line end is not examined, however long it is.
    if (!read->terminated) return;
    if (!reader.Add(line)) return;
  }
}

}  // namespace zv
