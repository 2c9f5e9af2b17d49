#include "schedule/event_list.h"

#include "dos/dos_files.h"
#include "dos/text_file.h"
#include "text/file_names.h"

namespace zv {

int WeekdayOfOffset(int todayWeekday, int dayOffset) {
  int w = todayWeekday + dayOffset;
  if (w < 0) w += 7;
  if (w > 6) w -= 7;
  return w;
}

int MaskPosition(int weekday) { return weekday == 0 ? 6 : weekday - 1; }

ExpansionDay ExpansionDayAt(int64_t now) { return ClockValueToLocal(now); }

EventListGenerator::EventListGenerator(const Schedule& schedule, ExpansionDay day)
    : schedule_(schedule), day_(day), times_(day.year, day.month, day.day) {}

bool EventListGenerator::Holds(Position at) const {
  const unsigned bit = 1u << MaskPosition(WeekdayOfOffset(day_.dayOfWeek, at.dayOffset));
  return (schedule_[at.entry].days & bit) != 0;
}

const Event* EventListGenerator::Take(Position at) {
  last_ = at;
  const ScheduleEntry e = schedule_[at.entry];
  event_ = MakeEvent(times_.At(at.dayOffset, e.hour, e.minute), e.errorlevelToken, e.forcedFlag,
                     e.subject);
  return &event_;
}

const Event* EventListGenerator::Next() {
  for (; next_.dayOffset <= LAST_DAY_OFFSET; ++next_.dayOffset, next_.entry = 0) {
    while (next_.entry < schedule_.size()) {
      const Position at = next_;
      ++next_.entry;
      if (Holds(at)) return Take(at);
    }
  }
  return nullptr;
}

const Event* EventListGenerator::Final() {
  next_ = {LAST_DAY_OFFSET + 1, 0};
  for (int day = LAST_DAY_OFFSET; day >= FIRST_DAY_OFFSET; --day)
    for (size_t entry = schedule_.size(); entry-- > 0;)
      if (Holds({day, entry})) return Take({day, entry});
  return nullptr;
}

ExpandResult ExpandEventList(const WorkDir& dir, int64_t now, const FileReader& reader,
                             FileFailure* failure, OpenMode write) {
  const bool anew = write != OpenMode::Replace;
  // Read once: what is validated is what is expanded, even when the file
  // is saved anew while the timer starts.
  Schedule schedule;
  switch (LoadScheduleFile(dir, schedule, reader, failure)) {
    case ScheduleLoad::Valid: break;
    case ScheduleLoad::OpenFailed: return ExpandResult::OpenFailed;
    case ScheduleLoad::Invalid:
      // Nothing to wait for when the schedule is refused or every mask is
      // "-"; no event list of an earlier run may survive either. A list
      // being replaced is kept.
      if (anew) DeleteFile(dir, EVENT_LIST_FILE);
      return ExpandResult::ScheduleInvalid;
  }

  if (anew) DeleteFile(dir, EVENT_LIST_FILE);
  auto out = TextFile::Open(dir, EVENT_LIST_FILE, write, failure);
  if (!out) return ExpandResult::OpenFailed;
  bool written = true;
  EventListGenerator generator(schedule, ExpansionDayAt(now));
  while (const Event* event = generator.Next()) {
    if (!out->Write(ComposeEventLine(*event))) {
      written = false;  // a full disk: no use writing on
      break;
    }
  }
  if (!out->Close() || !written) {
    *failure = out->Failure();
    return ExpandResult::OpenFailed;
  }
  return ExpandResult::Written;
}

}  // namespace zv
