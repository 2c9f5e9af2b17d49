#pragma once
// The expansion of the weekly schedule into concrete events: for yesterday,
// today and the seven days after, one event line per schedule line whose
// mask has "*" on that day's weekday, written to EVENTS.TMP by day and then
// in schedule order (not sorted by time).
#include <cstdint>
#include <string>
#include <vector>

#include "schedule/schedule_file.h"

namespace zv {

inline constexpr int FIRST_DAY_OFFSET = -1;
inline constexpr int LAST_DAY_OFFSET = 7;

// The weekday (0 = Sunday .. 6 = Saturday) of the day `dayOffset` days from
// a day with weekday `todayWeekday`; the offset lies in -1..7.
int WeekdayOfOffset(int todayWeekday, int dayOffset);
// Mask characters run Monday to Sunday.
int MaskPosition(int weekday);

// midnight + d days + h hours + m minutes, every day 86400 seconds long.
int64_t ComputeEventTime(int64_t midnight, int16_t dayOffset, int16_t hour, int16_t minute);

// The text of the whole event list for the schedule lines `entries`, with
// `midnight` the clock value of the start of today.
std::string BuildEventList(const std::vector<ScheduleEntry>& entries, int todayWeekday,
                           int64_t midnight);

// 0: EVENTS.TMP written; 5: ZVTIMER.CFG cannot be opened or EVENTS.TMP
// cannot be written; SCHEDULE_INVALID: the schedule file was refused or
// yields no event at all (EVENTS.TMP is then deleted).
int ExpandEventList();

}  // namespace zv
