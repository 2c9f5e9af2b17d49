#pragma once
// The DOS view of dates and times: one coherent reading of the local wall
// clock, the TZ rule, the clock function and its conversion back.
#include <cstdint>

namespace zv {

// What the DOS date and time-of-day services give, from one reading.
struct DosDateTime {
  int year = 1980;
  int month = 1;      // 1..12
  int day = 1;        // 1..31
  int dayOfWeek = 2;  // 0 = Sunday .. 6 = Saturday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// The seam for the wall clock: the host's local time in the program, a clock
// that a test sets in the tests.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual DosDateTime Read() = 0;
};

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int year, int month, int day);
// 0 = Sunday .. 6 = Saturday.
int DayOfWeek(int year, int month, int day);

// nullptr puts the host's clock back.
void SetWallClock(WallClock* clock);
DosDateTime ReadDateTime();

// The time zone as DOS understands TZ: hours west of UTC and whether the
// fixed daylight rule is on.
struct TimeZone {
  int32_t seconds = 18000;
  bool daylight = true;
};

// nullptr stands for a missing TZ.
TimeZone ParseTimeZone(const char* tz);
// Reads TZ from the environment.
TimeZone PrepareTimeZone();

// The fixed daylight rule: from the first Sunday in April (the last one up to
// 1986), 02:00, to the last Sunday in October, 02:00.
bool DaylightRuleApplies(int year, int month, int day, int hour);

// Seconds from 1970-01-01 00:00 local, plus the zone, minus an hour when the
// daylight rule applies. Carried in 64 bits so that 2038 is no limit.
int64_t ClockValue(const DosDateTime& local, const TimeZone& zone);
// The way back: local date and time (hundredths 0) of a clock value.
DosDateTime ClockValueToLocal(int64_t value, const TimeZone& zone);

// Prepare the zone, read the wall clock, give the clock value.
int64_t ReadClock();

}  // namespace zv
