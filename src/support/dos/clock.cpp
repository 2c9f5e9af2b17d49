/*
 * Converts between the DOS local date and time and a 64-bit clock value. Readings go through a
 * replaceable wall-clock pointer, which by default reads the host's local time. ReadClock parses
 * TZ on each call, takes one reading and converts it. Calendar arithmetic counts days in 400-year
 * eras that start in March, in both directions. ClockValueToLocal inverts ClockValue: it converts
 * first without the daylight rule, then converts again an hour later when the rule covers the
 * result.
 */
#include "support/dos/clock.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace zv {

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
// Clock values beyond this many seconds (some 140 million years) are taken
// as this far, so that converting any 64-bit value back gives a year that
// fits its field.
constexpr int64_t CLOCK_VALUE_LIMIT = int64_t{1} << 52;

// Rounds toward negative infinity, unlike C++ division: FloorDiv(-1, 86400) is -1, so the second
// before 1970 falls on day -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct CivilDate {
  int year, month, day;
};

// Inverse of DaysFromCivil. It counts from 0000-03-01 (719468 days before 1970) in eras of 146097
// days, so a leap day is the last day of its year. Day 0 gives era 4, doe 135080, yoe 369, doy
// 306, mp 10, and so 1970-01-01.
CivilDate CivilFromDays(int64_t days) {
  int64_t z = days + 719468;
  int64_t era = FloorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = yoe + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// Counts the days from the first of this month to the first of the next; December goes over into
// January of the next year.
int DaysInMonth(int year, int month) {
  return static_cast<int>(DaysFromCivil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) -
                          DaysFromCivil(year, month, 1));
}

// Day of month of the first Sunday in a month, and of the last.
int FirstSunday(int year, int month) { return 1 + (7 - DayOfWeek(year, month, 1)) % 7; }
// Goes back from the month's last day by its weekday: October 2026 ends on Saturday (6), and 31 -
// 6 gives the 25th.
int LastSunday(int year, int month) {
  int last = DaysInMonth(year, month);
  return last - DayOfWeek(year, month, last);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

class HostClock : public WallClock {
 public:
  // Hundredths come from the nanoseconds of the same reading. If localtime_r fails, the default
  // 1980-01-01 value is returned.
  DosDateTime Read() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t secs = ts.tv_sec;
    tm local{};
    DosDateTime out;
    if (!localtime_r(&secs, &local)) return out;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.dayOfWeek = local.tm_wday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = std::min(local.tm_sec, 59);  // a leap second is not a DOS time
    out.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
    return out;
  }
};

HostClock hostClock;
// ReadDateTime reads through this pointer; SetWallClock replaces it, and nullptr puts hostClock
// back.
WallClock* wallClock = &hostClock;

}  // namespace

// January and February count as months 10 and 11 of the previous year. (153 * mp + 2) / 5 gives
// the days before month mp, counted from March. For 2000-03-01: era 5, yoe 0, doy 0, and 5 *
// 146097 - 719468 = 11017.
int64_t DaysFromCivil(int year, int month, int day) {
  int64_t y = static_cast<int64_t>(year) - (month <= 2);
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  int64_t mp = month > 2 ? month - 3 : month + 9;
  int64_t doy = (153 * mp + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int DayOfWeek(int year, int month, int day) {
  // 1970-01-01 was a Thursday.
  int64_t w = (DaysFromCivil(year, month, day) + 4) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

void SetWallClock(WallClock* clock) { wallClock = clock ? clock : &hostClock; }

DosDateTime ReadDateTime() { return wallClock->Read(); }

// Expects three letters, an optional sign, hours, then an optional daylight name. A malformed
// start gives the same fallback as a missing TZ. "CET-1CEST" gives -3600 with daylight on.
TimeZone ParseTimeZone(const char* tz) {
  const TimeZone fallback{18000, true};
  if (!tz) return fallback;
  std::string_view s(tz);
  if (s.size() < 4 || !IsAsciiLetter(s[0]) || !IsAsciiLetter(s[1]) || !IsAsciiLetter(s[2])) return fallback;

  size_t i = 3;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  if (i >= s.size() || !IsAsciiDigit(s[i])) return fallback;
  // The hours must give a zone that fits in 32-bit seconds; a longer digit
  // string is no zone DOS could have meant.
  constexpr int64_t MAX_HOURS = INT32_MAX / 3600;
  int64_t hours = 0;
  for (; i < s.size() && IsAsciiDigit(s[i]); ++i) {
    hours = hours * 10 + (s[i] - '0');
    // The check runs after each digit, so the value stops at 596523 hours before it can grow any
    // further.
    if (hours > MAX_HOURS) return fallback;
  }

  TimeZone zone;
  zone.seconds = static_cast<int32_t>((negative ? -hours : hours) * 3600);
  zone.daylight = false;
  // Non-letters are skipped, so "EST5 EDT" still has a daylight name. Only the first letter found
  // is tested, and it needs two more letters right after it.
  for (; i < s.size(); ++i) {
    if (!IsAsciiLetter(s[i])) continue;
    zone.daylight = i + 2 < s.size() && IsAsciiLetter(s[i + 1]) && IsAsciiLetter(s[i + 2]);
    break;
  }
  return zone;
}

TimeZone PrepareTimeZone() { return ParseTimeZone(std::getenv("TZ")); }

// May to September always applies and November to March never does; only April and October depend
// on the day and the 02:00 switch.
bool DaylightRuleApplies(int year, int month, int day, int hour) {
  if (month < 4 || month > 10) return false;
  if (month > 4 && month < 10) return true;
  if (month == 4) {
    int start = year <= 1986 ? LastSunday(year, 4) : FirstSunday(year, 4);
    return day > start || (day == start && hour >= 2);
  }
  int end = LastSunday(year, 10);
  return day < end || (day == end && hour < 2);
}

// Counts the local time as if it were at Greenwich, then adds the zone, which is positive west.
// For 2026-07-01 12:00 in CET: 1782907200 - 3600, and another -3600 for daylight.
int64_t ClockValue(const DosDateTime& local, const TimeZone& zone) {
  int64_t value = DaysFromCivil(local.year, local.month, local.day) * SECONDS_PER_DAY +
                  int64_t{local.hour} * 3600 + int64_t{local.minute} * 60 + local.second + zone.seconds;
  if (zone.daylight && DaylightRuleApplies(local.year, local.month, local.day, local.hour)) value -= 3600;
  return value;
}

DosDateTime ClockValueToLocal(int64_t value, const TimeZone& zone) {
  auto toLocal = [](int64_t v) {
    int64_t days = FloorDiv(v, SECONDS_PER_DAY);
    int64_t secs = v - days * SECONDS_PER_DAY;
    CivilDate date = CivilFromDays(days);
    DosDateTime out;
    out.year = date.year;
    out.month = date.month;
    out.day = date.day;
    out.dayOfWeek = static_cast<int>(((days + 4) % 7 + 7) % 7);
    out.hour = static_cast<int>(secs / 3600);
    out.minute = static_cast<int>(secs / 60 % 60);
    out.second = static_cast<int>(secs % 60);
    out.hundredths = 0;
    return out;
  };
  // Clamping before the zone is subtracted keeps v within 64 bits, even for the widest zone and
  // the extreme int64 values.
  int64_t v = std::clamp(value, -CLOCK_VALUE_LIMIT, CLOCK_VALUE_LIMIT) - zone.seconds;
  DosDateTime local = toLocal(v);
  // 1775372400 in EST is 02:00 standard time on the April change day; the rule covers that, so it
  // shows as 03:00. In October, 02:00 standard time is outside the rule and stays 02:00.
  if (zone.daylight && DaylightRuleApplies(local.year, local.month, local.day, local.hour)) local = toLocal(v + 3600);
  return local;
}

// TZ is read again on every call, so a change to the environment takes effect on the next reading.
int64_t ReadClock() {
  TimeZone zone = PrepareTimeZone();
  return ClockValue(ReadDateTime(), zone);
}

}  // namespace zv
