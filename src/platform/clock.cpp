#include "platform/clock.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"
#include "text/diagnostic.h"

namespace zv {

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
// Clock values beyond this many seconds (some 140 million years) are taken
// as this far, so that converting any 64-bit value gives a year that fits its
// field and no sum near it overflows.
constexpr int64_t CLOCK_VALUE_LIMIT = int64_t{1} << 52;
constexpr int64_t DAY_LIMIT = CLOCK_VALUE_LIMIT / SECONDS_PER_DAY;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// b > 0.
int64_t FloorMod(int64_t a, int64_t b) {
  int64_t r = a % b;
  return r < 0 ? r + b : r;
}

struct CivilDate {
  int year, month, day;
};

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

// Date and time of a value counted from 1970-01-01 00:00 without a zone.
DosDateTime FieldsOf(int64_t value) {
  int64_t days = FloorDiv(value, SECONDS_PER_DAY);
  int64_t secs = value - days * SECONDS_PER_DAY;
  CivilDate date = CivilFromDays(days);
  DosDateTime out;
  out.year = date.year;
  out.month = date.month;
  out.day = date.day;
  out.dayOfWeek = static_cast<int>(FloorMod(days + 4, 7));  // 1970-01-01 was a Thursday
  out.hour = static_cast<int>(secs / 3600);
  out.minute = static_cast<int>(secs / 60 % 60);
  out.second = static_cast<int>(secs % 60);
  out.hundredths = 0;
  return out;
}

// The zone's UTC offset (seconds east) in force at clock value t; 0 where
// the C library cannot say.
int64_t UtcOffsetAt(int64_t t) {
  time_t when = static_cast<time_t>(std::clamp(t, -CLOCK_VALUE_LIMIT, CLOCK_VALUE_LIMIT));
  tm local{};
  int64_t offset = 0;
  if (!LocalTimeAt(when, local, offset)) return 0;
  return offset;
}

// `wall` is a local date and time counted in seconds from 1970-01-01 00:00
// as if the zone were UTC; the result is the clock value at which the local
// clock shows it. The instant is found from the offsets in force a day
// before and a day after: each gives a candidate, valid when the zone has
// that offset at it. mktime cannot be used: it may give the second of two
// occurrences, and it moves a time in a gap forward by the gap's length
// instead of to its end.
int64_t ResolveWallClock(int64_t wall) {
  int64_t before = UtcOffsetAt(wall - SECONDS_PER_DAY);
  int64_t after = UtcOffsetAt(wall + SECONDS_PER_DAY);
  std::optional<int64_t> first;
  for (int64_t offset : {before, after}) {
    int64_t t = wall - offset;
    if (UtcOffsetAt(t) == offset && (!first || t < *first)) first = t;
  }
  if (first) return *first;
  if (after <= before) return wall - before;  // no gap that could be placed
  // In a gap the local clock jumps over `wall` at the change: the first
  // instant whose local time is later than `wall` is the change itself,
  // where the clock shows the end of the gap.
  int64_t lo = wall - after;   // local time still before `wall`
  int64_t hi = wall - before;  // local time already past it
  while (hi - lo > 1) {
    int64_t mid = lo + (hi - lo) / 2;
    if (mid + UtcOffsetAt(mid) > wall) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return hi;
}

class Host : public WallClock {
 public:
  ClockReading Read() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ClockReading{static_cast<int64_t>(ts.tv_sec), static_cast<int>(ts.tv_nsec / 10000000)};
  }
};

Host hostClock;

}  // namespace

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
  return static_cast<int>(FloorMod(DaysFromCivil(year, month, day) + 4, 7));
}

WallClock& HostClock() { return hostClock; }

// localtime_r need not look at TZ again by itself (glibc's does not).
void PrepareTimeZone() { tzset(); }

namespace {

// A rule's form as the C libraries take it: a zone name of three or more
// letters, or one in angle brackets, followed by its offset from UTC.
bool LooksLikeZoneRule(std::string_view tz) {
  size_t pos = 0;
  if (!tz.empty() && tz[0] == '<') {
    pos = tz.find('>');
    if (pos == std::string_view::npos || pos < 4) return false;
    ++pos;
  } else {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    while (pos < tz.size() && letter(tz[pos])) ++pos;
    if (pos < 3) return false;
  }
  if (pos < tz.size() && (tz[pos] == '+' || tz[pos] == '-')) ++pos;
  return pos < tz.size() && tz[pos] >= '0' && tz[pos] <= '9';
}

}  // namespace

std::optional<std::string> TimeZoneProblem() {
  const char* value = std::getenv("TZ");
  if (!value || !*value) return std::nullopt;
  std::string_view tz = value;
  // UTC is what the library falls back to: asked for, it is no slip, even
  // where no zone file for it is installed.
  if (tz == "UTC" || tz == "GMT" || tz == ":UTC" || tz == ":GMT") return std::nullopt;
  // ":name" names a zone file only.
  if (tz[0] == ':') {
    if (ZoneFileFound(tz.substr(1))) return std::nullopt;
  } else if (ZoneFileFound(tz) || LooksLikeZoneRule(tz)) {
    return std::nullopt;
  }
  return Joined({Quoted(tz), " names no time zone; the timer runs in UTC"});
}

std::string TimeZoneInUse() {
  const char* value = std::getenv("TZ");
  // Set and empty, TZ is UTC to the C library.
  if (value && !*value) return "UTC: TZ is set and empty";
  if (value) return Joined({Quoted(value), ", which TZ names"});
  if (std::optional<std::string> name = SystemZoneName())
    return Joined({"the system's zone, ", Quoted(*name), " (TZ is not set)"});
  return "the system's zone (TZ is not set)";
}

DosDateTime LocalDateTime(const ClockReading& reading) {
  DosDateTime local = ClockValueToLocal(reading.seconds);
  local.hundredths = std::clamp(reading.hundredths, 0, 99);
  return local;
}

int64_t UtcOffsetOf(int64_t value) {
  PrepareTimeZone();
  return UtcOffsetAt(value);
}

DosDateTime ClockValueToLocal(int64_t value) {
  PrepareTimeZone();
  int64_t v = std::clamp(value, -CLOCK_VALUE_LIMIT, CLOCK_VALUE_LIMIT);
  time_t when = static_cast<time_t>(v);
  tm local{};
  int64_t offset = 0;
  if (!LocalTimeAt(when, local, offset)) return FieldsOf(v);
  DosDateTime out;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.dayOfWeek = local.tm_wday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  out.second = std::min(local.tm_sec, 59);  // a leap second is not a DOS time
  return out;
}

int64_t LocalToClockValue(int year, int month, int day, int64_t secondsOfDay) {
  PrepareTimeZone();
  int64_t days = std::clamp(DaysFromCivil(year, month, day), -DAY_LIMIT, DAY_LIMIT) +
                 std::clamp(FloorDiv(secondsOfDay, SECONDS_PER_DAY), -DAY_LIMIT, DAY_LIMIT);
  return ResolveWallClock(days * SECONDS_PER_DAY + FloorMod(secondsOfDay, SECONDS_PER_DAY));
}

WallClockTimes::WallClockTimes(int year, int month, int day)
    : firstDay_(std::clamp(DaysFromCivil(year, month, day), -DAY_LIMIT, DAY_LIMIT)) {
  PrepareTimeZone();
  days_.reserve(16);  // an event list's days and a few more
}

int64_t WallClockTimes::At(int dayOffset, int hour, int minute) {
  int64_t minutes = int64_t{hour} * 60 + minute;
  int64_t day =
      std::clamp(firstDay_ + dayOffset + FloorDiv(minutes, 24 * 60), -DAY_LIMIT, DAY_LIMIT);
  int64_t wall = day * SECONDS_PER_DAY + FloorMod(minutes, 24 * 60) * 60;

  auto it = std::lower_bound(
      days_.begin(), days_.end(), day,
      [](const std::pair<int64_t, DayOffset>& d, int64_t key) { return d.first < key; });
  const bool added = it == days_.end() || it->first != day;
  if (added) it = days_.insert(it, {day, DayOffset{}});
  DayOffset& zone = it->second;
  if (added) {
    // One offset at the instants the day's wall-clock times can fall on,
    // and on a day around them, leaves no other candidate.
    int64_t start = day * SECONDS_PER_DAY;
    zone.offset = UtcOffsetAt(start - SECONDS_PER_DAY);
    zone.uniform = UtcOffsetAt(start + 2 * SECONDS_PER_DAY) == zone.offset;
    for (int64_t t : {start, start + SECONDS_PER_DAY / 2, start + SECONDS_PER_DAY - 1})
      zone.uniform = zone.uniform && UtcOffsetAt(t - zone.offset) == zone.offset;
  }
  if (zone.uniform) return wall - zone.offset;

  auto [time, inserted] = times_.try_emplace({day, wall}, 0);
  if (inserted) time->second = ResolveWallClock(wall);
  return time->second;
}

}  // namespace zv
