#pragma once
// The expansion of the weekly schedule into concrete events: for yesterday,
// today and the seven days after, one event per schedule line whose mask has
// "*" on that day's weekday, by day and then in schedule order (not sorted
// by time).
//
// The expansion itself is pure: EventListGenerator gives the events of a
// Schedule one at a time. Only ExpandEventList touches files.
#include <cstddef>
#include <cstdint>

#include "dos/text_file.h"
#include "platform/clock.h"
#include "schedule/event_line.h"
#include "schedule/schedule_file.h"

namespace zv {

class FileReader;
class WorkDir;
struct FileFailure;

inline constexpr int FIRST_DAY_OFFSET = -1;
inline constexpr int LAST_DAY_OFFSET = 7;

// The weekday (0 = Sunday .. 6 = Saturday) of the day `dayOffset` days from
// a day with weekday `todayWeekday`; the offset lies in -1..7.
int WeekdayOfOffset(int todayWeekday, int dayOffset);
// Mask characters run Monday to Sunday.
int MaskPosition(int weekday);

// The day the expansion counts from: its local date and weekday (the time of
// day is not used).
using ExpansionDay = DosDateTime;
// The day of the clock value `now`: one clock reading, so that a start just
// before midnight cannot mix two days.
ExpansionDay ExpansionDayAt(int64_t now);

// The events of `schedule` one at a time, in list order, without ever
// holding more than one of them. Each event's time is the local wall-clock
// time h:m of its date (hours and minutes out of range roll over by the
// calendar, daylight-saving changes as WallClockTimes says).
class EventListGenerator {
 public:
  EventListGenerator(const Schedule& schedule, ExpansionDay day);
  // The next event; nullptr once the list is done. It holds until the next
  // call.
  const Event* Next();
  // A place in the list: a day offset and a schedule line (an index in the
  // schedule).
  struct Position {
    int dayOffset = FIRST_DAY_OFFSET;
    size_t entry = 0;
  };
  // Where the event Next gave last came from.
  Position Last() const { return last_; }
  // Goes on at `at`: the next call gives the first event at or behind it.
  void MoveTo(Position at) { next_ = at; }
  // The event of the schedule line at `at` on that day; nullptr when it has
  // none.
  const Event* At(Position at) { return Holds(at) ? Take(at) : nullptr; }
  // The list's last event, found from the end; nullptr for an empty list.
  // Next then gives nothing more.
  const Event* Final();

 private:
  // Whether the schedule line at `at` has an event on that day.
  bool Holds(Position at) const;
  // The event at `at`, which holds one.
  const Event* Take(Position at);

  const Schedule& schedule_;
  ExpansionDay day_;
  WallClockTimes times_;
  Position next_, last_;
  Event event_;
};

enum class ExpandResult {
  Written,  // EVENTS.TMP holds the event list
  // ZVTIMER.CFG cannot be opened or read, or EVENTS.TMP not written
  // (`failure` says which and why)
  OpenFailed,
  ScheduleInvalid,  // refused, or no event at all; EVENTS.TMP is deleted
};
// Reads ZVTIMER.CFG once through `reader`, validates it and writes its
// expansion from the day of the clock value `now` to EVENTS.TMP: deleted
// and created anew (`write` OpenMode::Write, as a start writes it), or
// replaced by a rename (OpenMode::Replace), which leaves the old list in
// place when the schedule is refused or the new list not written.
ExpandResult ExpandEventList(const WorkDir& dir, int64_t now, const FileReader& reader,
                             FileFailure* failure, OpenMode write = OpenMode::Write);

}  // namespace zv
