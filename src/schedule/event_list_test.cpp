/*
 * Tests of the schedule expansion, from the weekday and mask arithmetic through the in-memory
 * EventListGenerator to ExpandEventList writing EVENTS.TMP on disk. EventListWindow and
 * EventListBuild pin the zone to UTC, so that local midnights equal the plain day counts of
 * MidnightOfMarch. EventListExpansion instead runs in the FakeWorld's clock and zone, and takes
 * its midnights from LocalToClockValue. Expand feeds schedule lines through ScheduleReader and
 * composes each generated event, so every expected value there is a whole event line.
 */
#include "schedule/event_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "schedule/event_line.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

constexpr int WEDNESDAY = 3;
constexpr int64_t DAY = 86400;

// A day of March 2026 (the 11th is a Wednesday) and the clock value of its
// start in UTC, the zone of the tests without a fake world.
DosDateTime March(int day) {
  // The hour is 12 only to fill the struct; the expansion reads just the date and the weekday.
  return DosDateTime{2026, 3, day, DayOfWeek(2026, 3, day), 12, 0, 0, 0};
}
// This is a UTC midnight, so it matches generated times only while the UTC zone of EventListWindow
// is in force.
int64_t MidnightOfMarch(int day) { return DaysFromCivil(2026, 3, day) * DAY; }
const DosDateTime TODAY = March(11);
const int64_t MIDNIGHT = MidnightOfMarch(11);

struct EventListWindow : ::testing::Test {
  // Without this zone, WallClockTimes would count in the host's zone, and MIDNIGHT-based
  // expectations would shift by its offset.
  testing::ScopedTimeZone zone{"UTC"};
};
struct EventListBuild : EventListWindow {};

// The event list of schedule lines (all valid), expanded in memory.
std::vector<std::string> Expand(std::initializer_list<const char*> lines,
                                const DosDateTime& today) {
  Schedule schedule;
  ScheduleReader reader(schedule);
  // A refused line would simply be missing from the list, so each Add is checked to keep such a
  // test from passing with fewer events.
  for (const char* line : lines) EXPECT_TRUE(reader.Add(line)) << line;
  std::vector<std::string> list;
  EventListGenerator generator(schedule, today);
  while (const Event* event = generator.Next()) list.push_back(ComposeEventLine(*event));
  return list;
}

TEST_F(EventListWindow, WeekdaysOfTheNineDays) {
  // Started on a Wednesday: Tuesday, then Wednesday round to Wednesday.
  const int expected[] = {2, 3, 4, 5, 6, 0, 1, 2, 3};
  // `expected` is indexed by d + 1 because offsets start at -1; from Wednesday (3), -1 gives
  // Tuesday (2) and 7 gives Wednesday again.
  for (int d = FIRST_DAY_OFFSET; d <= LAST_DAY_OFFSET; ++d)
    EXPECT_EQ(WeekdayOfOffset(WEDNESDAY, d), expected[d + 1]) << d;
  // Sunday's yesterday: 0 + -1 = -1, plus 7 is 6 (Saturday).
  EXPECT_EQ(WeekdayOfOffset(0, -1), 6);
  // Saturday a week on: 6 + 7 = 13, minus 7 is 6; one correction suffices since the sum stays
  // within -1..13.
  EXPECT_EQ(WeekdayOfOffset(6, 7), 6);
  EXPECT_EQ(MaskPosition(0), 6);  // Sunday is the last mask character
  EXPECT_EQ(MaskPosition(1), 0);
  EXPECT_EQ(MaskPosition(6), 5);
}

// Under UTC there is no daylight saving, so At reduces to midnight + d days + h hours + m minutes,
// and out-of-range fields simply carry.
TEST_F(EventListWindow, EventTimes) {
  WallClockTimes times(2026, 3, 11);
  struct Case {
    int16_t d, h, m;
    int64_t offset;
  } cases[] = {
      {0, 0, 0, 0},  // the start of today, already past
      {0, 6, 30, 6 * 3600 + 30 * 60},
      {-1, 23, 59, -DAY + 23 * 3600 + 59 * 60},
      {7, 12, 0, 7 * DAY + 12 * 3600},
      // Hours and minutes are not limited: 25:30 is 01:30 of the next day.
      {2, 25, 30, 3 * DAY + 1 * 3600 + 30 * 60},
      {0, 99, 99, 99 * 3600 + 99 * 60},
      {0, -5, 0, -5 * 3600},
      {0, -1, 0, -DAY + 23 * 3600},  // -1:00 is 23:00 of the day before
  };
  for (const Case& c : cases)
    EXPECT_EQ(times.At(c.d, c.h, c.m), MIDNIGHT + c.offset) << c.d << " " << c.h << ":" << c.m;
  // Day 2 at 25:30 is 3 days and 1.5 hours after midnight, the same instant as 01:30 on day 3.
  EXPECT_EQ(times.At(2, 25, 30), times.At(3, 1, 30));
}

TEST_F(EventListBuild, EveryDayGivesNineLinesInDayOrder) {
  // An all-days mask yields one line per offset -1..7, so line i carries offset i - 1.
  auto lines = Expand({"******* 06:30 120 N Daily backup\n"}, TODAY);
  ASSERT_EQ(lines.size(), 9u);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(
        lines[static_cast<size_t>(i)],
        std::to_string(MIDNIGHT + (i - 1) * DAY + 6 * 3600 + 30 * 60) + " 120 N Daily backup\n");
}

TEST_F(EventListBuild, SundayOnlyMask) {
  struct Case {
    int today;  // of March 2026
    std::vector<int> offsets;
  } cases[] = {
      {11, {4}},     // a Wednesday
      {8, {0, 7}},   // today is Sunday
      {9, {-1, 6}},  // yesterday was
  };
  for (const Case& c : cases) {
    // Mask position 6 is Sunday. From Wednesday the 11th that is offset 4. From Sunday the 8th the
    // window holds two Sundays, 0 and 7. From Monday the 9th it holds -1 and 6. 36000 is 10:00.
    auto lines = Expand({"------* 10:00 7 Y Sunday\n"}, March(c.today));
    ASSERT_EQ(lines.size(), c.offsets.size()) << c.today;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i], std::to_string(MidnightOfMarch(c.today) + c.offsets[i] * DAY + 36000) +
                              " 7 Y Sunday\n");
  }
}

TEST_F(EventListBuild, ScheduleOrderWithinADayNotTimeOrder) {
  // Within a day the lines keep schedule order, so the 18:00 event comes before the 09:00 one.
  auto lines = Expand({"--*---- 18:00 20 N Evening\n", "--*---- 09:00 10 N Morning\n"}, TODAY);
  // Wednesday is today and a week from today.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::to_string(MIDNIGHT + 18 * 3600) + " 20 N Evening\n");
  EXPECT_EQ(lines[1], std::to_string(MIDNIGHT + 9 * 3600) + " 10 N Morning\n");
  EXPECT_EQ(lines[2], std::to_string(MIDNIGHT + 7 * DAY + 18 * 3600) + " 20 N Evening\n");
  EXPECT_EQ(lines[3], std::to_string(MIDNIGHT + 7 * DAY + 9 * 3600) + " 10 N Morning\n");
}

TEST_F(EventListBuild, GoesOnFromAPlaceInTheList) {
  Schedule schedule;
  ScheduleReader reader(schedule);
  ASSERT_TRUE(reader.Add("--*---- 18:00 20 N Evening\n"));
  ASSERT_TRUE(reader.Add("******* 09:00 10 N Morning\n"));
  EventListGenerator generator(schedule, TODAY);
  // Today's second line, then the days after.
  generator.MoveTo({0, 1});
  const Event* event = generator.Next();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->time, MIDNIGHT + 9 * 3600);
  EXPECT_EQ(generator.Last().dayOffset, 0);
  EXPECT_EQ(generator.Last().entry, 1u);
  event = generator.Next();
  ASSERT_NE(event, nullptr);
  // After {0, 1} the generator moves to offset 1, entry 0. Evening does not hold on Thursday, so
  // Morning follows.
  EXPECT_EQ(event->time, MIDNIGHT + DAY + 9 * 3600);
  // Behind the list's end there is nothing.
  generator.MoveTo({LAST_DAY_OFFSET + 1, 0});
  EXPECT_EQ(generator.Next(), nullptr);
}

TEST_F(EventListBuild, FieldsAreWrittenWithSingleBlanks) {
  struct Case {
    const char* scheduleLine;
    const char* eventLineTail;
  } cases[] = {
      {"--*---- 06:30 120 N Daily backup\n", " 120 N Daily backup\n"},
      {"   --*----   06:30    120   N    Daily  backup \n", " 120 N Daily  backup \n"},
      {"--*----\t06:30\t120\tN\tTabbed\n", " 120 N Tabbed\n"},
      {"--*---- 06:30 5 Yes Wide flag\n", " 5 Yes Wide flag\n"},
      {"--*---- 06:30 120 N x\n", " 120 N none\n"},
      {"--*---- 06:30 120 N\n", " 120 N none\n"},
  };
  for (const Case& c : cases) {
    auto lines = Expand({c.scheduleLine}, TODAY);
    // The Wednesday-only mask holds on offsets 0 and 7, hence two lines.
    ASSERT_EQ(lines.size(), 2u) << c.scheduleLine;
    EXPECT_EQ(lines[0], std::to_string(MIDNIGHT + 6 * 3600 + 30 * 60) + c.eventLineTail)
        << c.scheduleLine;
  }
}

class EventListExpansion : public testing::FakeWorld {
 protected:
  // The clock value of the start of the fake world's day; the tests that
  // count from it keep their days clear of daylight-saving changes.
  int64_t Midnight() const {
    DosDateTime today = clock.Local();
    // Midnight is taken in the fake world's own zone, since its clock is not UTC.
    return LocalToClockValue(today.year, today.month, today.day, 0);
  }
  FileFailure failure;
};

TEST_F(EventListExpansion, WednesdayExampleOnDiskWithCrLf) {
  WriteBytes(dir / "ZVTIMER.CFG",
             "; weekly\r\n******* 06:30 120 N Daily backup\r\n\r\n------* 10:00 7 Y Sunday\r\n");
  ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
  std::string expected;
  for (int d = -1; d <= 7; ++d) {
    // The expectation assumes the fake world's day is a Wednesday, so the Sunday line sits at
    // offset 4, after that day's daily line in schedule order; the comment and blank lines give no
    // events, and output lines end in CRLF.
    expected += std::to_string(Midnight() + d * DAY + 6 * 3600 + 1800) + " 120 N Daily backup\r\n";
    if (d == 4) expected += std::to_string(Midnight() + 4 * DAY + 36000) + " 7 Y Sunday\r\n";
  }
  EXPECT_EQ(ReadBytes(dir / "EVENTS.TMP"), expected);
}

TEST_F(EventListExpansion, OneClockReadingForTheWholeList) {
  // A second before midnight: the whole expansion is from Wednesday, the
  // day of the one reading it is given.
  clock.Set(2026, 3, 11, 23, 59, 59);
  // 23:59:59 is still Wednesday; every event counts from this one midnight, even if the real day
  // changes during the write.
  int64_t midnight = LocalToClockValue(2026, 3, 11, 0);

  WriteBytes(dir / "ZVTIMER.CFG",
             "--*---- 06:30 120 N Wednesdays\r\n***---- 07:00 1 Y Mon to Wed\r\n");
  ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
  // "***----" holds Monday to Wednesday: offset -1 (Tuesday), 0, 5 (Monday), 6 and 7. 25200 is
  // 07:00 and 23400 is 06:30.
  EXPECT_EQ(ReadBytes(dir / "EVENTS.TMP"),
            std::to_string(midnight - DAY + 25200) + " 1 Y Mon to Wed\r\n" +
                std::to_string(midnight + 23400) + " 120 N Wednesdays\r\n" +
                std::to_string(midnight + 25200) + " 1 Y Mon to Wed\r\n" +
                std::to_string(midnight + 5 * DAY + 25200) + " 1 Y Mon to Wed\r\n" +
                std::to_string(midnight + 6 * DAY + 25200) + " 1 Y Mon to Wed\r\n" +
                std::to_string(midnight + 7 * DAY + 23400) + " 120 N Wednesdays\r\n" +
                std::to_string(midnight + 7 * DAY + 25200) + " 1 Y Mon to Wed\r\n");
}

TEST_F(EventListExpansion, OverlongScheduleLineStillGivesWholeEventLines) {
  // A line longer than 255 characters is one line with its first 254; the
  // subject is cut as any subject.
  std::string head = "--*---- 06:30 120 N ";
  WriteBytes(dir / "ZVTIMER.CFG",
             head + std::string(255 - head.size(), 'x') + "ab\r\n--*---- 07:00 1 Y next\r\n");
  ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
  std::string tail = " 120 N " + std::string(98, 'x') + "\r\n";
  EXPECT_EQ(ReadBytes(dir / "EVENTS.TMP"),
            std::to_string(Midnight() + 23400) + tail + std::to_string(Midnight() + 25200) +
                " 1 Y next\r\n" + std::to_string(Midnight() + 7 * DAY + 23400) + tail +
                std::to_string(Midnight() + 7 * DAY + 25200) + " 1 Y next\r\n");
}

TEST_F(EventListExpansion, TheTailOfALongCommentIsNoEvent) {
  // 255 characters of comment push the job text past the 254 kept, so it is dropped with the
  // comment rather than read as a line.
  WriteBytes(dir / "ZVTIMER.CFG", ";" + std::string(254, '-') +
                                      "--*---- 00:01 199 Y commented out job\r\n" +
                                      "--*---- 07:00 1 Y kept\r\n");
  ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
  EXPECT_EQ(ReadBytes(dir / "EVENTS.TMP"), std::to_string(Midnight() + 25200) + " 1 Y kept\r\n" +
                                               std::to_string(Midnight() + 7 * DAY + 25200) +
                                               " 1 Y kept\r\n");
}

TEST_F(EventListExpansion, WallClockTimesAcrossTheSpringChange) {
  // Saturday 7 March 2026 in New York; the clocks go from 02:00 to 03:00 on
  // the Sunday (07:00 UTC).
  clock.Set(2026, 3, 7, 12, 0, 0);
  WriteBytes(dir / "ZVTIMER.CFG", "*------ 06:30 120 N Monday\r\n------* 02:30 5 Y In the gap\r\n");
  ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
  EXPECT_EQ(ReadBytes(dir / "EVENTS.TMP"),
            std::string("1772953200 5 Y In the gap\r\n") +  // 8 March 03:00 EDT
                "1773052200 120 N Monday\r\n");             // 9 March 06:30 EDT
}

TEST_F(EventListExpansion, EventTimesGoOnAfter2038) {
  clock.Set(2040, 3, 14, 5, 50, 0);  // a Wednesday
  WriteBytes(dir / "ZVTIMER.CFG", "--*---- 06:30 120 N Later\r\n");
  ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
  // LeadingNumberOrZero on the whole file reads the first line's time, today's 06:30, which lies
  // past the largest 32-bit signed value.
  int64_t first = LeadingNumberOrZero(ReadBytes(dir / "EVENTS.TMP"));
  EXPECT_GT(first, int64_t{INT32_MAX});
  EXPECT_EQ(first, Midnight() + 23400);
}

TEST_F(EventListExpansion, StatusesAndWhatIsLeftOnDisk) {
  struct Case {
    const char* name;
    const char* schedule;  // nullptr: no schedule file
    ExpandResult status;
    bool eventListLeft;
  } cases[] = {
      {"missing schedule", nullptr, ExpandResult::OpenFailed, true},
      {"refused schedule", "******* 06:30 120 X bad flag\r\n", ExpandResult::ScheduleInvalid,
       false},
      {"only comments", "; nothing\r\n", ExpandResult::ScheduleInvalid, false},
      {"no event on any day", "------- 06:30 120 N never\r\n", ExpandResult::ScheduleInvalid,
       false},
      {"good schedule", "--*---- 06:30 120 N ok\r\n", ExpandResult::Written, true},
  };
  for (const Case& c : cases) {
    // Each round starts with an old list planted, showing which statuses delete it: a missing
    // schedule leaves it, a refused or eventless one removes it.
    std::filesystem::remove(dir / "ZVTIMER.CFG");
    WriteBytes(dir / "EVENTS.TMP", "old list\r\n");
    if (c.schedule) WriteBytes(dir / "ZVTIMER.CFG", c.schedule);
    // Reset so that a path left by an earlier case cannot satisfy this one.
    failure = {};
    EXPECT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), c.status) << c.name;
    EXPECT_EQ(testing::Exists(dir / "EVENTS.TMP"), c.eventListLeft) << c.name;
    // Only a file that failed is named.
    EXPECT_EQ(failure.path, c.status == ExpandResult::OpenFailed ? "ZVTIMER.CFG" : "") << c.name;
  }
}

TEST_F(EventListExpansion, EventListThatCannotBeCreated) {
  WriteBytes(dir / "ZVTIMER.CFG", "--*---- 06:30 120 N ok\r\n");
  // A directory named EVENTS.TMP cannot be opened as a file, so the open reports EISDIR for that
  // name.
  testing::PlantBusyDirectory(dir / "EVENTS.TMP");
  EXPECT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure),
            ExpandResult::OpenFailed);
  EXPECT_EQ(failure.path, "EVENTS.TMP");
  EXPECT_EQ(failure.reason, std::strerror(EISDIR));
}

TEST_F(EventListExpansion, AScheduleThatCannotBeReadWholeIsNoSchedule) {
  // Its only event lies behind the failure.
  WriteBytes(dir / "ZVTIMER.CFG", std::string(70 * 1024, ';') + "\r\n--*---- 06:30 120 N ok\r\n");
  EXPECT_EQ(ExpandEventList(dir, clock.now, testing::ReadFault("ZVTIMER.CFG", 64 * 1024), &failure),
            ExpandResult::OpenFailed);
  EXPECT_EQ(failure.path, "ZVTIMER.CFG");
  EXPECT_EQ(failure.reason, std::strerror(EIO));
}

}  // namespace
}  // namespace zv
