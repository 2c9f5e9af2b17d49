/*
 * Checks the calendar arithmetic and local-time conversions of clock.h against fixed expectations,
 * switching TZ per case with ScopedTimeZone. Utc builds the expected clock values from
 * DaysFromCivil, so those tables rest on DaysFromCivil, which the first test pins to known day
 * counts and weekdays. Tables of wall-clock times around each zone's changes check that
 * WallClockTimes::At and LocalToClockValue agree: gap times go to the gap's end, overlap times to
 * the first occurrence. Year-long sweeps compare the cached path with the direct one and
 * round-trip ClockValueToLocal. Tests needing zone files skip when Berlin's file is absent.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/local_time.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ScopedTimeZone;

// Every field is printed, hundredths and weekday included, so comparing strings gives a readable
// difference and also catches a wrong weekday.
std::string Show(const DosDateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%02d w%d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.hundredths, t.dayOfWeek);
  return buf;
}

// Expected values carry the weekday from DayOfWeek and hundredths 0, as ClockValueToLocal returns
// them.
DosDateTime At(int y, int mo, int d, int h, int mi, int s = 0) {
  return DosDateTime{y, mo, d, DayOfWeek(y, mo, d), h, mi, s, 0};
}

// A clock value written as the UTC date and time it stands for.
int64_t Utc(int y, int mo, int d, int h, int mi, int s = 0) {
  // int64_t{h} keeps the products in 64 bits; no zone is applied. For example, the first second
  // after the epoch gives 1.
  return DaysFromCivil(y, mo, d) * 86400 + int64_t{h} * 3600 + int64_t{mi} * 60 + s;
}

// The zones of the tables: rules from zone files, POSIX strings with and
// without rules, a 30-minute change, and none at all.
const char* const ZONES[] = {
    "America/New_York",           "Europe/Berlin", "Australia/Lord_Howe", "UTC", "EST5EDT",
    "CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST",     "Asia/Tokyo"};

// One zone file is taken as the sign that the zone database is installed.
bool HaveZoneFiles() { return std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin"); }

// Day 0 is weekday 4 and day -1 is weekday 3, which checks FloorDiv and FloorMod on negatives. A
// leap day followed by the next day differ by one, and the cases before 1900 and past 32-bit
// seconds cover the era arithmetic.
TEST(ClockCalendar, DaysAndDayOfWeek) {
  struct Case {
    int y, m, d;
    int64_t days;
    int dow;
  };
  const std::vector<Case> cases = {
      {1970, 1, 1, 0, 4},      {1969, 12, 31, -1, 3},   {1980, 1, 1, 3652, 2},
      {2000, 2, 29, 11016, 2}, {2000, 3, 1, 11017, 3},  {1900, 3, 1, -25508, 4},
      {2026, 3, 11, 20523, 3}, {2038, 1, 19, 24855, 2}, {2106, 2, 7, 49710, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(DaysFromCivil(c.y, c.m, c.d), c.days);
    EXPECT_EQ(DayOfWeek(c.y, c.m, c.d), c.dow);
  }
}

// Event times by the zones' real changes in 2026 (as zdump lists them):
//   New York and EST5EDT: 8 March 02:00 EST -> 03:00 EDT (07:00 UTC),
//     1 November 02:00 EDT -> 01:00 EST (06:00 UTC);
//   Berlin and CET-1CEST,M3.5.0,M10.5.0/3: 29 March 02:00 CET -> 03:00 CEST
//     (01:00 UTC), 25 October 03:00 CEST -> 02:00 CET (01:00 UTC);
//   Lord Howe: 5 April 02:00 +11 -> 01:30 +10:30 (4 April 15:00 UTC),
//     4 October 02:00 +10:30 -> 02:30 +11 (3 October 15:30 UTC).
TEST(ClockWallClockTimes, AcrossTheChangesOfEveryZone) {
  if (!HaveZoneFiles()) GTEST_SKIP() << "zone files missing: install tzdata";
  struct Case {
    const char* zone;
    int y, mo, d;         // today
    int dayOffset, h, m;  // the schedule's time
    int64_t expected;
    const char* what;
  };
  // Each zone file is paired with a POSIX rule string that should give the same changes, and every
  // case runs for both.
  const char* const ny[] = {"America/New_York", "EST5EDT"};
  const char* const berlin[] = {"Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3"};
  std::vector<Case> cases;
  for (const char* z : ny) {
    // New York is UTC-4 in summer, so 06:30 EDT is 10:30 UTC. 02:30 in the gap gives 07:00 UTC,
    // the gap's end at 03:00 EDT. 01:30 in the overlap gives 05:30 UTC (EDT), not 06:30 (EST).
    // Hours past 24 or below 0 roll over days: 25:30 on day 1 from a Saturday is Monday 01:30.
    const std::vector<Case> zoneCases = {
        {z, 2026, 3, 7, 2, 6, 30, Utc(2026, 3, 9, 10, 30),
         "Monday 06:30 from the Saturday before spring"},
        {z, 2026, 3, 8, 1, 6, 30, Utc(2026, 3, 9, 10, 30),
         "Monday 06:30 from the Sunday of the change"},
        {z, 2026, 3, 8, 0, 1, 59, Utc(2026, 3, 8, 6, 59), "the last minute before the gap"},
        {z, 2026, 3, 8, 0, 2, 0, Utc(2026, 3, 8, 7, 0), "the start of the gap"},
        {z, 2026, 3, 8, 0, 2, 30, Utc(2026, 3, 8, 7, 0), "inside the gap: its end, 03:00"},
        {z, 2026, 3, 7, 1, 2, 59, Utc(2026, 3, 8, 7, 0),
         "the gap's last minute from the day before"},
        {z, 2026, 3, 8, 0, 3, 0, Utc(2026, 3, 8, 7, 0), "03:00 itself"},
        {z, 2026, 3, 7, 1, 25, 30, Utc(2026, 3, 9, 5, 30),
         "25:30 on the change day is Monday 01:30 EDT"},
        {z, 2026, 3, 7, 0, 26, 30, Utc(2026, 3, 8, 7, 0), "26:30 rolls into the gap"},
        {z, 2026, 3, 7, 7, 6, 30, Utc(2026, 3, 14, 10, 30), "a week on, across the change"},
        {z, 2026, 3, 9, -1, 0, 0, Utc(2026, 3, 8, 5, 0), "yesterday's midnight, before the change"},
        {z, 2026, 10, 31, 2, 6, 30, Utc(2026, 11, 2, 11, 30),
         "Monday 06:30 from the Saturday before autumn"},
        {z, 2026, 11, 1, 1, 6, 30, Utc(2026, 11, 2, 11, 30),
         "Monday 06:30 from the Sunday of the change"},
        {z, 2026, 11, 1, 0, 1, 30, Utc(2026, 11, 1, 5, 30),
         "inside the overlap: the first 01:30, EDT"},
        {z, 2026, 11, 1, 0, 1, 0, Utc(2026, 11, 1, 5, 0), "the overlap's first minute"},
        {z, 2026, 11, 1, 0, 2, 0, Utc(2026, 11, 1, 7, 0), "02:00 happens once, in EST"},
        {z, 2026, 10, 31, 0, 25, 30, Utc(2026, 11, 1, 5, 30), "25:30 rolls into the overlap"},
        {z, 2026, 10, 31, 1, 25, 30, Utc(2026, 11, 2, 6, 30),
         "25:30 on the change day is Monday 01:30 EST"},
        {z, 2026, 11, 2, -1, 23, 59, Utc(2026, 11, 2, 4, 59),
         "yesterday's last minute, a 25-hour day"},
        {z, 2026, 10, 31, 7, 6, 30, Utc(2026, 11, 7, 11, 30), "a week on, across the change"},
        {z, 2026, 11, 1, 0, -1, 0, Utc(2026, 11, 1, 3, 0), "-1:00 is 23:00 the day before"},
    };
    cases.insert(cases.end(), zoneCases.begin(), zoneCases.end());
  }
  for (const char* z : berlin) {
    // Berlin is UTC+1 in winter and UTC+2 in summer. 02:30 in the gap gives 01:00 UTC (03:00
    // CEST), and 02:30 in the overlap gives 00:30 UTC, its first occurrence in CEST.
    const std::vector<Case> zoneCases = {
        {z, 2026, 3, 28, 2, 6, 30, Utc(2026, 3, 30, 4, 30),
         "Monday 06:30 from the Saturday before spring"},
        {z, 2026, 3, 29, 1, 6, 30, Utc(2026, 3, 30, 4, 30),
         "Monday 06:30 from the Sunday of the change"},
        {z, 2026, 3, 29, 0, 2, 30, Utc(2026, 3, 29, 1, 0), "inside the gap: its end, 03:00"},
        {z, 2026, 3, 29, 0, 1, 30, Utc(2026, 3, 29, 0, 30), "before the gap"},
        {z, 2026, 3, 28, 1, 25, 30, Utc(2026, 3, 29, 23, 30),
         "25:30 on the change day is Monday 01:30 CEST"},
        {z, 2026, 3, 28, 7, 6, 30, Utc(2026, 4, 4, 4, 30), "a week on, across the change"},
        {z, 2026, 10, 24, 2, 6, 30, Utc(2026, 10, 26, 5, 30),
         "Monday 06:30 from the Saturday before autumn"},
        {z, 2026, 10, 25, 1, 6, 30, Utc(2026, 10, 26, 5, 30),
         "Monday 06:30 from the Sunday of the change"},
        {z, 2026, 10, 25, 0, 2, 30, Utc(2026, 10, 25, 0, 30),
         "inside the overlap: the first 02:30, CEST"},
        {z, 2026, 10, 24, 0, 26, 30, Utc(2026, 10, 25, 0, 30), "26:30 rolls into the overlap"},
        {z, 2026, 10, 24, 1, 25, 30, Utc(2026, 10, 26, 0, 30),
         "25:30 on the change day is Monday 01:30 CET"},
        {z, 2026, 10, 24, 7, 6, 30, Utc(2026, 10, 31, 5, 30), "a week on, across the change"},
    };
    cases.insert(cases.end(), zoneCases.begin(), zoneCases.end());
  }
  // Lord Howe moves by half an hour. 01:45 in its overlap takes the first occurrence at +11 (14:45
  // UTC), and 02:15 in its gap gives 15:30 UTC, the gap's end at 02:30 +11. The UTC cases have no
  // change, so year end and leap day test only the calendar roll-over.
  const std::vector<Case> others = {
      {"Australia/Lord_Howe", 2026, 4, 4, 2, 6, 30, Utc(2026, 4, 5, 20, 0),
       "Monday 06:30 from the Saturday"},
      {"Australia/Lord_Howe", 2026, 4, 5, 1, 6, 30, Utc(2026, 4, 5, 20, 0),
       "Monday 06:30 from the Sunday"},
      {"Australia/Lord_Howe", 2026, 4, 5, 0, 1, 45, Utc(2026, 4, 4, 14, 45),
       "inside the half-hour overlap"},
      {"Australia/Lord_Howe", 2026, 4, 4, 1, 25, 30, Utc(2026, 4, 5, 15, 0),
       "25:30 on the change day"},
      {"Australia/Lord_Howe", 2026, 10, 3, 2, 6, 30, Utc(2026, 10, 4, 19, 30),
       "Monday 06:30 from the Saturday"},
      {"Australia/Lord_Howe", 2026, 10, 4, 1, 6, 30, Utc(2026, 10, 4, 19, 30),
       "Monday 06:30 from the Sunday"},
      {"Australia/Lord_Howe", 2026, 10, 4, 0, 2, 15, Utc(2026, 10, 3, 15, 30),
       "inside the half-hour gap"},
      {"Australia/Lord_Howe", 2026, 10, 3, 1, 25, 30, Utc(2026, 10, 4, 14, 30),
       "25:30 on the change day"},
      {"Australia/Lord_Howe", 2026, 10, 3, 7, 6, 30, Utc(2026, 10, 9, 19, 30),
       "a week on, across the change"},
      {"UTC", 2026, 3, 7, 2, 6, 30, Utc(2026, 3, 9, 6, 30), "Monday 06:30"},
      {"UTC", 2026, 4, 5, 0, 2, 30, Utc(2026, 4, 5, 2, 30), "02:30 on the day others change"},
      {"UTC", 2026, 10, 24, 1, 25, 30, Utc(2026, 10, 26, 1, 30), "25:30"},
      {"UTC", 2026, 12, 31, 1, 0, 0, Utc(2027, 1, 1, 0, 0), "into the new year"},
      {"UTC", 2028, 2, 28, 1, 6, 30, Utc(2028, 2, 29, 6, 30), "a leap day"},
      {"UTC", 2026, 3, 7, 7, 6, 30, Utc(2026, 3, 14, 6, 30), "a week on"},
      {"Asia/Tokyo", 2026, 3, 7, 2, 6, 30, Utc(2026, 3, 8, 21, 30), "Monday 06:30"},
      // Without rules the C library takes the US ones: CEST from 8 March.
      {"CET-1CEST", 2026, 3, 7, 2, 6, 30, Utc(2026, 3, 9, 4, 30),
       "a rule-less TZ string gets the US rules"},
  };
  cases.insert(cases.end(), others.begin(), others.end());

  // Each case goes through both a fresh WallClockTimes and LocalToClockValue with the offset in
  // seconds, so the cached and the direct path must give the same instant.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + ", today " + Show(At(c.y, c.mo, c.d, 0, 0)) + ", day " +
                 std::to_string(c.dayOffset) + " " + std::to_string(c.h) + ":" +
                 std::to_string(c.m) + ": " + c.what);
    ScopedTimeZone tz(c.zone);
    // Built after TZ is set: the constructor calls PrepareTimeZone, which At itself does not.
    WallClockTimes times(c.y, c.mo, c.d);
    EXPECT_EQ(times.At(c.dayOffset, c.h, c.m), c.expected);
    EXPECT_EQ(
        LocalToClockValue(c.y, c.mo, c.d, int64_t{c.dayOffset} * 86400 + c.h * 3600 + c.m * 60),
        c.expected);
  }
}

// A single WallClockTimes per zone serves 365 days of 96 quarter hours. Its day table grows all
// year, uniform days use the cached offset, and change days go through the time map. ASSERT_EQ
// stops at the first mismatch instead of reporting thousands.
TEST(ClockWallClockTimes, CachedTimesAgreeWithTheDirectWayAllYear) {
  // Every quarter hour of 2026 from one expansion object, against the
  // conversion that asks the zone each time.
  if (!HaveZoneFiles()) GTEST_SKIP() << "zone files missing: install tzdata";
  for (const char* zone : ZONES) {
    SCOPED_TRACE(zone);
    ScopedTimeZone tz(zone);
    WallClockTimes times(2026, 1, 1);
    for (int day = 0; day < 365; ++day) {
      for (int minutes = 0; minutes < 24 * 60; minutes += 15) {
        // 1 + day passes January days past 31, which DaysFromCivil rolls over. For example, day 32
        // of January gives doy (153*10+2)/5 + 31 = 337, the same as the first of February:
        // (153*11+2)/5 + 0 = 337.
        int64_t direct = LocalToClockValue(2026, 1, 1 + day, int64_t{minutes} * 60);
        ASSERT_EQ(times.At(day, minutes / 60, minutes % 60), direct) << day << " " << minutes;
      }
    }
  }
}

TEST(ClockValueToLocal, AroundTheChanges) {
  if (!HaveZoneFiles()) GTEST_SKIP() << "zone files missing: install tzdata";
  struct Case {
    const char* zone;
    int64_t value;
    DosDateTime local;
  };
  const std::vector<Case> cases = {
      {"America/New_York", Utc(2026, 3, 8, 6, 59, 59), At(2026, 3, 8, 1, 59, 59)},
      {"America/New_York", Utc(2026, 3, 8, 7, 0), At(2026, 3, 8, 3, 0)},
      {"America/New_York", Utc(2026, 11, 1, 5, 30), At(2026, 11, 1, 1, 30)},
      {"America/New_York", Utc(2026, 11, 1, 6, 30), At(2026, 11, 1, 1, 30)},  // the second time
      {"EST5EDT", Utc(2026, 4, 1, 10, 30), At(2026, 4, 1, 6, 30)},
      {"Europe/Berlin", Utc(2026, 3, 29, 1, 0), At(2026, 3, 29, 3, 0)},
      {"Australia/Lord_Howe", Utc(2026, 4, 4, 15, 0), At(2026, 4, 5, 1, 30)},
      {"UTC", 0, At(1970, 1, 1, 0, 0)},
      {"UTC", -3600, At(1969, 12, 31, 23, 0)},
      {"UTC", 2147483648, At(2038, 1, 19, 3, 14, 8)},  // past the last 32-bit second
      {"UTC", 4294967296, At(2106, 2, 7, 6, 28, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.value));
    ScopedTimeZone tz(c.zone);
    EXPECT_EQ(Show(ClockValueToLocal(c.value)), Show(c.local));
  }
}

// Stepping 900 seconds samples each quarter hour. In the overlap's second hour the four samples at
// :00, :15, :30 and :45 come back an hour early. Lord Howe's half hour gives two, and UTC and
// Tokyo have no overlap. Rule strings without rules also get one overlap from the US rules.
TEST(ClockValueToLocal, RoundTripsAllYearButTheSecondOccurrence) {
  // Every local time read from the clock converts back to the instant it
  // came from, except an overlap's second occurrence, which gives its
  // first.
  if (!HaveZoneFiles()) GTEST_SKIP() << "zone files missing: install tzdata";
  for (const char* zone : ZONES) {
    SCOPED_TRACE(zone);
    ScopedTimeZone tz(zone);
    int overlapped = 0;
    for (int64_t t = Utc(2026, 1, 1, 0, 0); t < Utc(2027, 1, 1, 0, 0); t += 900) {
      DosDateTime local = ClockValueToLocal(t);
      int64_t back = LocalToClockValue(local.year, local.month, local.day,
                                       local.hour * 3600 + local.minute * 60 + local.second);
      if (back != t) {
        ++overlapped;
        ASSERT_LT(back, t) << Show(local);
        // The earlier instant must read the same local time, which confirms that the difference
        // comes from the overlap and not from a wrong conversion.
        ASSERT_EQ(Show(ClockValueToLocal(back)), Show(local));
      }
    }
    // An hour is four quarter hours, Lord Howe's half hour two.
    int expected = std::string(zone) == "Australia/Lord_Howe"                        ? 2
                   : std::string(zone) == "UTC" || std::string(zone) == "Asia/Tokyo" ? 0
                                                                                     : 4;
    EXPECT_EQ(overlapped, expected);
  }
}

// The int64 extremes are clamped to ±2^52 before conversion, so the fields stay in range and the
// way back stays within 2^53.
TEST(ClockValueToLocal, ExtremeValuesStayDefined) {
  ScopedTimeZone tz("Europe/Berlin");
  for (int64_t v :
       {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), int64_t{0}}) {
    DosDateTime t = ClockValueToLocal(v);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.hour, 0);
    EXPECT_LE(t.hour, 23);
    int64_t back =
        LocalToClockValue(t.year, t.month, t.day, t.hour * 3600 + t.minute * 60 + t.second);
    EXPECT_LE(back < 0 ? -back : back, int64_t{1} << 53);
  }
  // A maximal year with 32767 hours and minutes relies on the clamps to DAY_LIMIT; only the sign
  // of the result is asserted.
  WallClockTimes times(std::numeric_limits<int>::max(), 12, 31);
  EXPECT_GT(times.At(7, 32767, 32767), 0);
  EXPECT_LT(
      LocalToClockValue(std::numeric_limits<int>::min(), 1, 1, std::numeric_limits<int64_t>::min()),
      0);
}

// Summer CET is +2, so 10:00 UTC reads 12:00; EST5 is -5, so it reads 05:00.
TEST(ClockReading, LocalDateTimeOfAReadingFollowsTheZone) {
  const ClockReading reading{Utc(2026, 7, 1, 10, 0), 0};
  ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(Show(LocalDateTime(reading)), Show(At(2026, 7, 1, 12, 0)));
  // The zone is changed with no new ScopedTimeZone object. LocalDateTime picks up the new TZ
  // because ClockValueToLocal calls PrepareTimeZone.
  ScopedTimeZone::Set("EST5");  // a zone without daylight saving
  EXPECT_EQ(Show(LocalDateTime(reading)), Show(At(2026, 7, 1, 5, 0)));
  // 250 hundredths is clamped to 99.
  EXPECT_EQ(LocalDateTime({reading.seconds, 250}).hundredths, 99);
}

TEST(ClockTimeZone, ProblemOnlyForATzThatNamesNoZone) {
  if (!HaveZoneFiles()) GTEST_SKIP() << "zone files missing: install tzdata";
  // Unset and empty TZ, zone names, ":" forms, an absolute zone file, rule strings and UTC give no
  // problem. "EST5" passes as a rule: three letters, then a digit. "<+03>-3" passes as a bracketed
  // name, then a sign, then a digit. "Berlin" has letters but no digit, and "Europe" is a
  // directory, so both are flagged. An escape in the value is shown quoted as ^[.
  const std::pair<const char*, const char*> cases[] = {
      {nullptr, nullptr},
      {"", nullptr},
      {"Europe/Berlin", nullptr},
      {":Europe/Berlin", nullptr},
      {"/usr/share/zoneinfo/Europe/Berlin", nullptr},
      {"CET-1CEST,M3.5.0,M10.5.0/3", nullptr},
      {"EST5", nullptr},
      {"<+03>-3", nullptr},
      {"UTC", nullptr},
      {"Europe/Berln", "\"Europe/Berln\" names no time zone; the timer runs in UTC"},
      {":Europe/Berln", "\":Europe/Berln\" names no time zone; the timer runs in UTC"},
      {"Europe", "\"Europe\" names no time zone; the timer runs in UTC"},
      {"Berlin", "\"Berlin\" names no time zone; the timer runs in UTC"},
      {"/etc/passwd", "\"/etc/passwd\" names no time zone; the timer runs in UTC"},
      {"Mars/\x1B[2J", "\"Mars/^[[2J\" names no time zone; the timer runs in UTC"},
  };
  for (const auto& [tz, problem] : cases) {
    ScopedTimeZone zone(tz);
    std::optional<std::string> got = TimeZoneProblem();
    EXPECT_EQ(got.value_or("(none)"), problem ? problem : "(none)") << (tz ? tz : "unset");
  }
}

TEST(TimeZone, TheZoneInUseIsNamedAsTZOrTheSystemNamesIt) {
  {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(TimeZoneInUse(), "\"CET-1CEST,M3.5.0,M10.5.0/3\", which TZ names");
  }
  {
    ScopedTimeZone zone("");
    EXPECT_EQ(TimeZoneInUse(), "UTC: TZ is set and empty");
  }
  // With TZ unset, the expectation is built from SystemZoneName, so it holds on any host.
  ScopedTimeZone unset(nullptr);
  const std::optional<std::string> system = SystemZoneName();
  EXPECT_EQ(TimeZoneInUse(), system ? "the system's zone, \"" + *system + "\" (TZ is not set)"
                                    : std::string("the system's zone (TZ is not set)"));
}

TEST(ClockReading, HostClockGivesTheUnixTimeOfOneReading) {
  // The bracketing readings use the same CLOCK_REALTIME as Read.
  ScopedTimeZone tz("Asia/Tokyo");
  // The same clock as the reading: time() may be a coarse clock that lags a
  // few milliseconds behind, and so be a second behind at a second's turn.
  auto now = [] {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
  };
  int64_t before = now();
  int64_t read = HostClock().Read().seconds;
  int64_t after = now();
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
  DosDateTime t = LocalDateTime(HostClock().Read());
  // The weekday from the C library must agree with DayOfWeek, and hundredths (tv_nsec / 10^7) must
  // stay within 0..99.
  EXPECT_EQ(t.dayOfWeek, DayOfWeek(t.year, t.month, t.day)) << Show(t);
  EXPECT_GE(t.hundredths, 0);
  EXPECT_LE(t.hundredths, 99);
}

// Returns the whole file as bytes, or an empty string when it cannot be opened.
std::string FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ClockReading, WithoutTzTheSystemZoneHolds) {
  // The host's zone is what TZ names when unset; the test can only say what
  // local times to expect when it knows that zone, so it takes a host whose
  // /etc/localtime is the UTC zone file and gives way elsewhere.
  std::string system = FileBytes("/etc/localtime");
  std::string utc = FileBytes("/usr/share/zoneinfo/UTC");
  // The test needs the system zone to be byte-for-byte the UTC zone file, and it skips when either
  // file is missing.
  if (system.empty() || utc.empty() || system != utc)
    GTEST_SKIP() << "the system zone (/etc/localtime) is not the UTC zone file: TZ unset cannot be "
                    "checked here";
  ScopedTimeZone tz(nullptr);
  // 02:30 on 5 April, the day the old fixed rule put a gap at.
  WallClockTimes times(2026, 4, 4);
  EXPECT_EQ(times.At(1, 2, 30), Utc(2026, 4, 5, 2, 30));
  EXPECT_EQ(times.At(2, 6, 30), Utc(2026, 4, 6, 6, 30));
  EXPECT_EQ(Show(ClockValueToLocal(Utc(2026, 10, 25, 2, 0))), Show(At(2026, 10, 25, 2, 0)));
}

}  // namespace
}  // namespace zv
