#include "schedule/event_list.h"

#include "schedule/event_line.h"
#include "schedule/schedule.h"
#include "support/dos/clock.h"
#include "support/dos/text_file.h"

namespace zv {

namespace {

}  // namespace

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

std::string BuildEventList(const std::vector<ScheduleEntry>& entries, const DosDateTime& today,
                           std::vector<EventOrigin>* origins) {
  WallClockTimes times(today.year, today.month, today.day);
  // An event line depends on its time only through the time's text and the
  // length of that text, so each entry's part behind the time is composed
  // once and reused while the length stays the same (nearly always).
  struct Tail {
    size_t timeLength = 0;
    std::string text;
  };
  std::vector<Tail> tails(entries.size());
  std::string list;
  for (int d = FIRST_DAY_OFFSET; d <= LAST_DAY_OFFSET; ++d) {
    size_t p = static_cast<size_t>(MaskPosition(WeekdayOfOffset(today.dayOfWeek, d)));
    for (size_t i = 0; i < entries.size(); ++i) {
      const ScheduleEntry& e = entries[i];
      if (p >= e.dayMask.size() || e.dayMask[p] != '*') continue;
      int64_t eventTime = ComputeEventTime(times, static_cast<int16_t>(d), e.hour, e.minute);
      std::string time = std::to_string(eventTime);
      Tail& tail = tails[i];
      if (tail.text.empty() || tail.timeLength != time.size()) {
        std::string line = ComposeEventLine(eventTime, e.errorlevelToken, e.forcedFlag, e.subject);
        tail.timeLength = time.size();
        tail.text = line.substr(time.size());
      }
      list += time;
      list += tail.text;
      if (origins) origins->push_back({i, d});
    }
  }
  return list;
}

int ReadValidSchedule(std::vector<ScheduleEntry>& entries) {
  entries.clear();
  // One reading, validated as ValidateSchedule validates and kept as the
  // expansion takes it: what is validated is what is expanded.
  auto file = TextFile::Open(SCHEDULE_FILE, OpenMode::Read);
  if (!file) return 5;
  std::string line;
  while (std::optional<PhysicalLine> read = ReadPhysicalLine(*file, line, SCHEDULE_LINE_KEEP)) {
    if (!read->terminated) break;
    if (ClassifyLine(line) != LineKind::Schedule) continue;
    if (!IsValidScheduleLine(line)) return SCHEDULE_INVALID;
    entries.push_back(ParseScheduleLine(line));
  }
  file->Close();
  if (entries.empty()) return SCHEDULE_INVALID;
  // Nothing to wait for: every mask is "-".
  for (const ScheduleEntry& e : entries)
    if (e.dayMask.find('*') != std::string::npos) return 0;
  return SCHEDULE_INVALID;
}

int ExpandEventList() {
  std::vector<ScheduleEntry> entries;
  int status = ReadValidSchedule(entries);
  if (status == SCHEDULE_INVALID) {
    DeleteFile(EVENT_LIST_FILE);
    return SCHEDULE_INVALID;
  }
  if (status != 0) return status;

  // One reading gives both the weekday and the date of today, so that a
  // start just before midnight cannot mix two days.
  DosDateTime today = ClockValueToLocal(ReadClock());

  std::string list = BuildEventList(entries, today);
  if (list.empty()) {
    // Nothing to wait for: every mask is "-".
    DeleteFile(EVENT_LIST_FILE);
    return SCHEDULE_INVALID;
  }
  DeleteFile(EVENT_LIST_FILE);
  auto out = TextFile::Open(EVENT_LIST_FILE, OpenMode::Write);
  if (!out) return 5;
  bool written = out->Write(list);
  if (!out->Close() || !written) return 5;
  return 0;
}

}  // namespace zv
