#include "schedule/event_list.h"

#include "schedule/event_line.h"
#include "support/dos/clock.h"
#include "support/dos/text_file.h"
#include "support/file_names.h"

namespace zv {

int WeekdayOfOffset(int todayWeekday, int dayOffset) {
  int w = todayWeekday + dayOffset;
  if (w < 0) w += 7;
  if (w > 6) w -= 7;
  return w;
}

int MaskPosition(int weekday) { return weekday == 0 ? 6 : weekday - 1; }

int64_t ComputeEventTime(WallClockTimes& times, int16_t dayOffset, int16_t hour, int16_t minute) {
  return times.At(dayOffset, hour, minute);
}

ExpansionDay ExpansionDayNow() { return ClockValueToLocal(ReadClock()); }

EventListGenerator::EventListGenerator(const CompactSchedule& schedule, ExpansionDay day)
    : schedule_(schedule), day_(day), times_(day.year, day.month, day.day) {}

std::optional<std::string_view> EventListGenerator::Next() {
  for (; dayOffset_ <= LAST_DAY_OFFSET; ++dayOffset_, index_ = 0) {
    const auto bit =
        static_cast<unsigned>(1u << MaskPosition(WeekdayOfOffset(day_.dayOfWeek, dayOffset_)));
    while (index_ < schedule_.size()) {
      CompactSchedule::View e = schedule_[index_++];
      if ((e.days & bit) == 0) continue;
      int64_t eventTime =
          ComputeEventTime(times_, static_cast<int16_t>(dayOffset_), e.hour, e.minute);
      ComposeEventLineInto(line_, eventTime, e.errorlevelToken, e.forcedFlag, e.subject);
      return std::string_view(line_);
    }
  }
  return std::nullopt;
}

std::vector<std::string> ExpandSchedule(const CompactSchedule& schedule, ExpansionDay day) {
  std::vector<std::string> lines;
  EventListGenerator generator(schedule, day);
  while (std::optional<std::string_view> line = generator.Next()) lines.emplace_back(*line);
  return lines;
}

std::string BuildEventList(const std::vector<ScheduleEntry>& entries, const ExpansionDay& today,
                           std::vector<EventOrigin>* origins) {
  CompactSchedule schedule;
  for (const ScheduleEntry& e : entries) schedule.Add(e);
  std::string list;
  EventListGenerator generator(schedule, today);
  while (std::optional<std::string_view> line = generator.Next()) {
    list += *line;
    if (origins) origins->push_back(generator.LastOrigin());
  }
  return list;
}

ScheduleLoad ReadValidSchedule(std::vector<ScheduleEntry>& entries) {
  entries.clear();
  auto file = TextFile::Open(SCHEDULE_FILE, OpenMode::Read);
  if (!file) return ScheduleLoad::OpenFailed;
  // The reader's rules, keeping each schedule line taken apart as well.
  ScheduleReader reader;
  std::string line;
  while (std::optional<PhysicalLine> read = ReadPhysicalLine(*file, line, SCHEDULE_LINE_KEEP)) {
    if (!read->terminated) break;
    if (!reader.Add(line)) return ScheduleLoad::Invalid;
    if (ClassifyLine(line) == LineKind::Schedule) entries.push_back(ParseScheduleLine(line));
  }
  file->Close();
  if (reader.Verdict() != ScheduleVerdict::Valid || !reader.Schedule().HasAnyDay())
    return ScheduleLoad::Invalid;
  return ScheduleLoad::Valid;
}

ExpandResult ExpandEventList() {
  // Read once: what is validated is what is expanded, even when the file
  // is saved anew while the timer starts.
  ScheduleReader reader;
  {
    auto file = TextFile::Open(SCHEDULE_FILE, OpenMode::Read);
    if (!file) return ExpandResult::OpenFailed;
    ReadSchedule(*file, reader);
    file->Close();
  }
  // Nothing to wait for when the schedule is refused or every mask is "-";
  // no event list of an earlier run may survive either.
  if (reader.Verdict() != ScheduleVerdict::Valid || !reader.Schedule().HasAnyDay()) {
    DeleteFile(EVENT_LIST_FILE);
    return ExpandResult::ScheduleInvalid;
  }

  DeleteFile(EVENT_LIST_FILE);
  auto out = TextFile::Open(EVENT_LIST_FILE, OpenMode::Write);
  if (!out) return ExpandResult::OpenFailed;
  bool written = true;
  EventListGenerator generator(reader.Schedule(), ExpansionDayNow());
  while (std::optional<std::string_view> line = generator.Next()) {
    if (!out->Write(*line)) {
      written = false;  // a full disk: no use writing on
      break;
    }
  }
  if (!out->Close() || !written) return ExpandResult::OpenFailed;
  return ExpandResult::Written;
}

}  // namespace zv
