#pragma once
// The expansion of the weekly schedule into concrete events: for yesterday,
// today and the seven days after, one event line per schedule line whose
// mask has "*" on that day's weekday, written to EVENTS.TMP by day and then
// in schedule order (not sorted by time).
#include <cstdint>
#include <string>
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

// The text of the whole event list for the schedule lines `entries`, with
// `today` the local date (and weekday) the expansion counts from.
// Where an event line came from: the schedule line (its index in `entries`)
// and the day offset, one for each line of the list, in list order.
struct EventOrigin {
  size_t entry = 0;
  int dayOffset = 0;
};
std::string BuildEventList(const std::vector<ScheduleEntry>& entries, const DosDateTime& today,
                           std::vector<EventOrigin>* origins = nullptr);

// The schedule lines of ZVTIMER.CFG, read and validated as the expansion
// takes them: 0; 5 when the file cannot be opened; SCHEDULE_INVALID when it
// is refused or no mask holds a "*".
int ReadValidSchedule(std::vector<ScheduleEntry>& entries);

// 0: EVENTS.TMP written; 5: ZVTIMER.CFG cannot be opened or EVENTS.TMP
// cannot be written; SCHEDULE_INVALID: the schedule file was refused or
// yields no event at all (EVENTS.TMP is then deleted).
int ExpandEventList();

}  // namespace zv
