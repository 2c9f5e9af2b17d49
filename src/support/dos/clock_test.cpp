/*
 * Tests the DOS clock: day counts and weekdays, TZ parsing, the daylight rule on and around its
 * change days, and conversion in both directions. It also runs a two-year round trip at every
 * quarter hour, checks extreme values, and reads through a fake wall clock and through the host
 * clock. At builds times with a computed weekday, and Show prints every field, so comparing two
 * Show strings compares whole readings.
 */
#include "support/dos/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/test_fakes.h"

namespace zv {
namespace {

// Every field goes into the string, hundredths and weekday included, so one string comparison
// checks all of them and a mismatch shows them all.
std::string Show(const DosDateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%02d w%d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.hundredths, t.dayOfWeek);
  return buf;
}

// The weekday comes from DayOfWeek and hundredths are 0, which matches what ClockValueToLocal
// produces.
DosDateTime At(int y, int mo, int d, int h, int mi, int s = 0) {
  return DosDateTime{y, mo, d, DayOfWeek(y, mo, d), h, mi, s, 0};
}

TEST(ClockCalendar, DaysAndDayOfWeek) {
  struct Case {
    int y, m, d;
    int64_t days;
    int dow;
  };
  // Covers the day before the epoch (-1), the 2000 leap day and the day after it, 1900 (not a leap
  // year), the last day of 32-bit seconds, and 2106 (2^32 seconds).
  const std::vector<Case> cases = {
      {1970, 1, 1, 0, 4},       {1969, 12, 31, -1, 3},    {1980, 1, 1, 3652, 2},
      {2000, 2, 29, 11016, 2},  {2000, 3, 1, 11017, 3},   {1900, 3, 1, -25508, 4},
      {2026, 3, 11, 20523, 3},  {2038, 1, 19, 24855, 2},  {2106, 2, 7, 49710, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(DaysFromCivil(c.y, c.m, c.d), c.days);
    EXPECT_EQ(DayOfWeek(c.y, c.m, c.d), c.dow);
  }
}

TEST(ClockTimeZone, ParsedTheDosWay) {
  struct Case {
    const char* tz;
    int32_t seconds;
    bool daylight;
  };
  // 596523 is INT32_MAX / 3600, so one more hour falls back. The unsigned case and the negative
  // case both hit that limit.
  const std::vector<Case> cases = {
      {nullptr, 18000, true},
      {"", 18000, true},
      {"EST", 18000, true},          // shorter than four characters
      {"EST5", 18000, false},
      {"EST5EDT", 18000, true},
      {"CET-1CEST", -3600, true},
      {"PST+8PDT", 28800, true},
      {"GMT0", 0, false},
      {"EST5E", 18000, false},       // too few letters for a daylight name
      {"EST5ED", 18000, false},
      {"EST5E1DT", 18000, false},    // the first letter decides
      {"EST5 EDT", 18000, true},
      {"JST-9", -32400, false},
      {"EST12", 43200, false},
      {"E5T5", 18000, true},         // not three letters
      {"ESTX", 18000, true},
      {"EST-", 18000, true},
      {"EST-X", 18000, true},
      {"12345", 18000, true},
      {"EST596523", 596523 * 3600, false},  // the most hours 32-bit seconds hold
      {"EST596524", 18000, true},
      {"EST-596524", 18000, true},
      {"EST99999999999999999999999999EDT", 18000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz ? c.tz : "(missing)");
    TimeZone z = ParseTimeZone(c.tz);
    EXPECT_EQ(z.seconds, c.seconds);
    EXPECT_EQ(z.daylight, c.daylight);
  }
}

TEST(ClockDaylight, RuleDays) {
  struct Case {
    int y, m, d, h;
    bool applies;
  };
  // Each change day is tried at hours 1 and 2. The 2027 cases put the first Sunday of April on the
  // 4th and the last Sunday of October on the 31st.
  const std::vector<Case> cases = {
      {2026, 3, 31, 23, false},
      {2026, 4, 4, 12, false},
      {2026, 4, 5, 1, false},   // first Sunday in April 2026
      {2026, 4, 5, 2, true},
      {2026, 7, 1, 0, true},
      {2026, 10, 25, 1, true},  // last Sunday in October 2026
      {2026, 10, 25, 2, false},
      {2026, 10, 31, 0, false},
      {2026, 11, 1, 0, false},
      {2027, 4, 4, 2, true},    // April starts on a Thursday
      {2027, 4, 4, 1, false},
      {2027, 10, 24, 5, true},
      {2027, 10, 31, 1, true},  // October ends on a Sunday
      {2027, 10, 31, 2, false},
      {1986, 4, 6, 12, false},  // up to 1986 the last Sunday in April
      {1986, 4, 27, 1, false},
      {1986, 4, 27, 2, true},
      {1987, 4, 4, 23, false},
      {1987, 4, 5, 2, true},
      {1987, 10, 25, 1, true},
      {1987, 10, 25, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(At(c.y, c.m, c.d, c.h, 0)));
    EXPECT_EQ(DaylightRuleApplies(c.y, c.m, c.d, c.h), c.applies);
  }
}

TEST(ClockValue, FromLocalTime) {
  const TimeZone est{18000, true};
  const TimeZone estNoDst{18000, false};
  const TimeZone cet{-3600, true};
  const TimeZone gmt{0, false};
  struct Case {
    DosDateTime local;
    TimeZone zone;
    int64_t value;
  };
  // At 02:00 on 2026-04-05, est gives one hour less than estNoDst: 1775368800 against 1775372400.
  // That is also earlier than 01:59:59's 1775372399.
  const std::vector<Case> cases = {
      {At(1970, 1, 1, 0, 0), gmt, 0},
      {At(1969, 12, 31, 23, 0), gmt, -3600},
      {At(2026, 3, 11, 5, 50), est, 1773226200},
      {At(2026, 4, 5, 1, 59, 59), est, 1775372399},
      {At(2026, 4, 5, 2, 0), est, 1775368800},      // the rule starts
      {At(2026, 4, 5, 2, 0), estNoDst, 1775372400},
      {At(2026, 10, 25, 1, 59, 59), est, 1792907999},
      {At(2026, 10, 25, 2, 0), est, 1792911600},    // and ends
      {At(2026, 7, 1, 12, 0), cet, 1782900000},
      {At(1986, 4, 27, 2, 0), est, 514965600},
      {At(1987, 4, 5, 2, 0), est, 544600800},
      {At(2038, 1, 19, 3, 14, 7), gmt, 2147483647},  // the last 32-bit second
      {At(2038, 1, 19, 3, 14, 8), gmt, 2147483648},  // and on past it
      {At(2106, 2, 7, 6, 28, 16), gmt, 4294967296},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.local));
    EXPECT_EQ(ClockValue(c.local, c.zone), c.value);
  }
}

TEST(ClockValue, BackToLocalTime) {
  const TimeZone est{18000, true};
  const TimeZone cet{-3600, true};
  const TimeZone gmt{0, false};
  struct Case {
    int64_t value;
    TimeZone zone;
    DosDateTime local;
  };
  // Each value is taken back to local time. The cases include the skipped April hour, both sides
  // of the October change, a zone east of Greenwich, a time before 1970 and one past 2^32 seconds.
  const std::vector<Case> cases = {
      {1773226200, est, At(2026, 3, 11, 5, 50)},
      {1775372399, est, At(2026, 4, 5, 1, 59, 59)},
      {1775372400, est, At(2026, 4, 5, 3, 0)},  // the hour the clock skips
      {1792907999, est, At(2026, 10, 25, 1, 59, 59)},
      {1792911600, est, At(2026, 10, 25, 2, 0)},
      {1782900000, cet, At(2026, 7, 1, 12, 0)},
      {-3600, gmt, At(1969, 12, 31, 23, 0)},
      {4294967296, gmt, At(2106, 2, 7, 6, 28, 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Show(ClockValueToLocal(c.value, c.zone)), Show(c.local));
  }
}

TEST(ClockValue, RoundTripsEveryQuarterHourForTwoYears) {
  // Local times in the hour the spring change skips come back an hour early;
  // every other local time comes back as it went in.
  for (const TimeZone& zone : {TimeZone{18000, true}, TimeZone{-3600, true}, TimeZone{0, false}}) {
    for (int64_t day = DaysFromCivil(1986, 1, 1); day < DaysFromCivil(1988, 1, 1); ++day) {
      // With daylight off, day * 86400 + zone.seconds converts back to local midnight of that day,
      // which gives the date to build times on.
      DosDateTime date = ClockValueToLocal(day * 86400 + zone.seconds, TimeZone{zone.seconds, false});
      for (int minutes = 0; minutes < 24 * 60; minutes += 15) {
        DosDateTime t = At(date.year, date.month, date.day, minutes / 60, minutes % 60);
        // The skipped hour is hour 2 on the April day where the rule holds at 2 but not at 1.
        // ClockValue takes an hour off there, and the result reads back as standard 01:xx, which
        // the rule does not cover.
        bool skipped = zone.daylight && t.month == 4 && t.hour == 2 && DaylightRuleApplies(t.year, 4, t.day, 2) &&
                       !DaylightRuleApplies(t.year, 4, t.day, 1);
        DosDateTime back = ClockValueToLocal(ClockValue(t, zone), zone);
        if (skipped) {
          t.hour = 1;
        }
        ASSERT_EQ(Show(back), Show(t)) << "zone " << zone.seconds;
      }
    }
  }
}

TEST(ClockValue, ExtremeValuesStayDefined) {
  // The zone is the widest 32-bit west-to-east offset. With the int64 extremes, it checks that the
  // clamp keeps month and hour in range.
  const TimeZone zone{-596523 * 3600, true};
  for (int64_t v : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), int64_t{0}}) {
    DosDateTime t = ClockValueToLocal(v, zone);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.hour, 0);
    EXPECT_LE(t.hour, 23);
  }
}

// Saves TZ on construction and restores it with tzset afterwards, along with the host clock, so
// later tests see the environment they started with.
class ClockReading : public ::testing::Test {
 protected:
  ClockReading() {
    const char* tz = std::getenv("TZ");
    if (tz) savedTz_ = tz;
  }
  ~ClockReading() override {
    SetWallClock(nullptr);
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> savedTz_;
};

TEST_F(ClockReading, ReadClockUsesTheWallClockAndTz) {
  testing::FakeClock clock;
  clock.Set(2026, 7, 1, 12, 0);
  SetWallClock(&clock);
  setenv("TZ", "CET-1CEST", 1);
  const int64_t asUtc = 1782907200;  // 2026-07-01 12:00 counted as if at Greenwich
  // CET-1CEST subtracts one hour for the zone and another because 1 July falls under the daylight
  // rule.
  EXPECT_EQ(ReadClock(), asUtc - 3600 - 3600);
  setenv("TZ", "EST5", 1);
  EXPECT_EQ(ReadClock(), asUtc + 18000);
  unsetenv("TZ");  // missing: five hours west, daylight rule on
  // A missing TZ means 18000 with daylight on, and July takes the hour off.
  EXPECT_EQ(ReadClock(), asUtc + 18000 - 3600);
  // The fake's reading passes through unchanged; TZ affects only the clock value.
  EXPECT_EQ(ReadDateTime().hour, 12);
}

TEST_F(ClockReading, HostClockGivesTheLocalTimeOfOneReading) {
  // With UTC0 set and tzset called, local time is UTC, so the reading counted as if at Greenwich
  // must lie between the two time() calls.
  setenv("TZ", "UTC0", 1);
  tzset();
  SetWallClock(nullptr);
  time_t before = time(nullptr);
  DosDateTime t = ReadDateTime();
  time_t after = time(nullptr);
  EXPECT_EQ(t.dayOfWeek, DayOfWeek(t.year, t.month, t.day)) << Show(t);
  EXPECT_GE(t.hundredths, 0);
  EXPECT_LE(t.hundredths, 99);
  int64_t read = DaysFromCivil(t.year, t.month, t.day) * 86400 + int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 + t.second;
  EXPECT_GE(read, static_cast<int64_t>(before)) << Show(t);
  EXPECT_LE(read, static_cast<int64_t>(after)) << Show(t);
}

}  // namespace
}  // namespace zv
