#pragma once
// The expansion of the weekly schedule into concrete events: for yesterday,
// today and the seven days after, one event line per schedule line whose
// mask has "*" on that day's weekday, by day and then in schedule order
// (not sorted by time).
//
// The expansion itself is pure: EventListGenerator streams the lines of a
// CompactSchedule for a given day, and ExpandSchedule collects them. Only
// ExpandEventList touches files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/schedule_file.h"
#include "support/dos/clock.h"

namespace zv {

inline constexpr int FIRST_DAY_OFFSET = -1;
inline constexpr int LAST_DAY_OFFSET = 7;

// The weekday (0 = Sunday .. 6 = Saturday) of the day `dayOffset` days from
// a day with weekday `todayWeekday`; the offset lies in -1..7.
int WeekdayOfOffset(int todayWeekday, int dayOffset);
// Mask characters run Monday to Sunday.
int MaskPosition(int weekday);

// The local wall-clock time h:m on the date `dayOffset` days from the day
// `times` counts from; hours and minutes out of range roll over by the
// calendar, and daylight-saving changes follow the rules of WallClockTimes.
int64_t ComputeEventTime(WallClockTimes& times, int16_t dayOffset, int16_t hour, int16_t minute);

// The day the expansion counts from: its local date and weekday (the time of
// day is not used).
using ExpansionDay = DosDateTime;
// Today, from one clock reading, so that a start just before midnight cannot
// mix two days.
ExpansionDay ExpansionDayNow();

// The event lines of `schedule` one at a time, in list order, without ever
// holding more than one of them.
class EventListGenerator {
 public:
  EventListGenerator(const CompactSchedule& schedule, ExpansionDay day);
  // The next event line with its line end; nothing once the list is done.
  // The view holds until the next call.
  std::optional<std::string_view> Next();
  // Where the line Next returned last came from: its schedule line (the
  // index in the schedule) and its day offset.
  struct Origin {
    size_t entry = 0;
    int dayOffset = 0;
  };
  Origin LastOrigin() const { return {index_ == 0 ? 0 : index_ - 1, dayOffset_}; }

 private:
  const CompactSchedule& schedule_;
  ExpansionDay day_;
  WallClockTimes times_;
  int dayOffset_ = FIRST_DAY_OFFSET;
  size_t index_ = 0;
  std::string line_;
};

// The whole event list of `schedule` (for previews, checks and tests).
std::vector<std::string> ExpandSchedule(const CompactSchedule& schedule, ExpansionDay day);

// The same as one text for schedule lines taken apart, with where each line
// came from when `origins` is given (one for each line, in list order).
using EventOrigin = EventListGenerator::Origin;
std::string BuildEventList(const std::vector<ScheduleEntry>& entries, const ExpansionDay& today,
                           std::vector<EventOrigin>* origins = nullptr);

enum class ScheduleLoad {
  Valid,       // at least one schedule line, all of them valid, one with a "*"
  OpenFailed,  // ZVTIMER.CFG cannot be read
  Invalid,     // refused, or no mask holds a "*"
};
// The schedule lines of ZVTIMER.CFG taken apart, read and validated in one
// reading the way the expansion takes them (for previews of a few lines;
// the start-up keeps the compact form instead).
ScheduleLoad ReadValidSchedule(std::vector<ScheduleEntry>& entries);

enum class ExpandResult {
  Written,          // EVENTS.TMP holds the event list
  OpenFailed,       // ZVTIMER.CFG cannot be read or EVENTS.TMP not written
  ScheduleInvalid,  // refused, or no event at all; EVENTS.TMP is deleted
};
// Reads ZVTIMER.CFG once, validates it and writes its expansion to
// EVENTS.TMP.
ExpandResult ExpandEventList();

}  // namespace zv
