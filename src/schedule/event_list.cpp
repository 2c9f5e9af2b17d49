#include "schedule/event_list.h"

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

ExpansionDay ExpansionDayNow() { return ClockValueToLocal(ReadClock()); }

EventListGenerator::EventListGenerator(const Schedule& schedule, ExpansionDay day)
    : schedule_(schedule), day_(day), times_(day.year, day.month, day.day) {}

const Event* EventListGenerator::Next() {
  for (; next_.dayOffset <= LAST_DAY_OFFSET; ++next_.dayOffset, next_.entry = 0) {
    const unsigned bit = 1u << MaskPosition(WeekdayOfOffset(day_.dayOfWeek, next_.dayOffset));
    while (next_.entry < schedule_.size()) {
      last_ = next_;
      const ScheduleEntry e = schedule_[next_.entry++];
      if ((e.days & bit) == 0) continue;
      event_ = MakeEvent(times_.At(next_.dayOffset, e.hour, e.minute), e.errorlevelToken,
                         e.forcedFlag, e.subject);
      return &event_;
    }
  }
  return nullptr;
}

ExpandResult ExpandEventList() {
  // Read once: what is validated is what is expanded, even when the file
  // is saved anew while the timer starts.
  Schedule schedule;
  switch (LoadScheduleFile(schedule)) {
    case ScheduleLoad::Valid: break;
    case ScheduleLoad::OpenFailed: return ExpandResult::OpenFailed;
    case ScheduleLoad::Invalid:
      // Nothing to wait for when the schedule is refused or every mask is
      // "-"; no event list of an earlier run may survive either.
      DeleteFile(EVENT_LIST_FILE);
      return ExpandResult::ScheduleInvalid;
  }

  DeleteFile(EVENT_LIST_FILE);
  auto out = TextFile::Open(EVENT_LIST_FILE, OpenMode::Write);
  if (!out) return ExpandResult::OpenFailed;
  bool written = true;
  EventListGenerator generator(schedule, ExpansionDayNow());
  while (const Event* event = generator.Next()) {
    if (!out->Write(ComposeEventLine(*event))) {
      written = false;  // a full disk: no use writing on
      break;
    }
  }
  if (!out->Close() || !written) return ExpandResult::OpenFailed;
  return ExpandResult::Written;
}

}  // namespace zv
