#pragma once
// Dates and times: clock values are Unix times (seconds since 1970-01-01
// 00:00 UTC) read from the host clock; local dates and times come from the
// host's zone rules through the C library, with TZ as set or the system zone
// (/etc/localtime) when TZ is unset.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// A local date and time as the DOS date and time-of-day services gave them.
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

// One reading of the host clock.
struct ClockReading {
  int64_t seconds = 0;  // Unix time
  int hundredths = 0;
  // The reading in nanoseconds since 1970.
  int64_t UnixNs() const { return seconds * 1000000000 + int64_t{hundredths} * 10000000; }
};

// The seam for the wall clock: the host's clock in the program, a clock that
// a test sets in the tests.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual ClockReading Read() = 0;
};

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int year, int month, int day);
// 0 = Sunday .. 6 = Saturday.
int DayOfWeek(int year, int month, int day);

// The host's clock. The program reads the wall clock only through the
// WallClock it is given (a run's RunEnv, a command's argument).
WallClock& HostClock();

// Makes the C library take up TZ as it stands now. The functions below call
// it themselves.
void PrepareTimeZone();

// Why TZ, when it is set and not empty, names no time zone the C library
// knows (neither a zone file nor a rule such as "CET-1CEST" or "<+03>-3"):
// the library then runs in UTC, which nobody who sets TZ means. Nothing
// when TZ is fine or unset.
std::optional<std::string> TimeZoneProblem();
// Which zone local times are taken in, in words for an operator: the one TZ
// names (quoted as set: "\"EST5EDT\", which TZ names"), or the system's.
std::string TimeZoneInUse();

// The local date and time of one reading, hundredths included.
DosDateTime LocalDateTime(const ClockReading& reading);

// The local date and time (hundredths 0) of a clock value.
DosDateTime ClockValueToLocal(int64_t value);
// The zone's offset east of UTC in seconds in force at a clock value, the
// one ClockValueToLocal applies (0 where the C library cannot say).
int64_t UtcOffsetOf(int64_t value);

// The clock value at which the local wall clock shows `secondsOfDay` after
// the start of the given date; values beyond a day roll over by the calendar.
// A wall-clock time that does not exist on its date (a spring gap) gives the
// first moment after the gap; one that happens twice (an autumn overlap)
// gives its first occurrence.
int64_t LocalToClockValue(int year, int month, int day, int64_t secondsOfDay);

// The wall-clock times of one expansion: h:m on the date `dayOffset` days
// from the date given at construction, by the rules of LocalToClockValue.
// Each date's UTC offset is found once, so a large schedule calls the zone
// code a few times a day and not once a line; a date with a change of offset
// keeps each of its times it has worked out.
class WallClockTimes {
 public:
  WallClockTimes(int year, int month, int day);
  int64_t At(int dayOffset, int hour, int minute);

 private:
  struct DayOffset {
    bool uniform = false;  // one UTC offset all day and a day around it
    int64_t offset = 0;
  };
  int64_t firstDay_;
  // Sorted by day: a list covers a handful of days, so a flat table beats
  // a tree.
  std::vector<std::pair<int64_t, DayOffset>> days_;
  std::map<std::pair<int64_t, int64_t>, int64_t> times_;
};

}  // namespace zv
