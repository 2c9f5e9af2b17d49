/*
 * Tests the due rule, the saturating count of seconds left, and CheckEventDue's record in
 * LASTEVEN.DAT. The fixture's Keep writes a line as NEXTEVEN.DAT with CRLF and parses the same
 * line into the event the checks use, so the written record can be compared byte for byte.
 */
#include "schedule/due_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "platform/clock.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

TEST(DueCheckRule, DueWhenTheClockReachesTheEventTime) {
  EXPECT_FALSE(IsEventDue(ParseEventLine("1000 120 N x\n"), 999));
  EXPECT_TRUE(IsEventDue(ParseEventLine("1000 120 N x\n"), 1000));
  EXPECT_TRUE(IsEventDue(ParseEventLine("1000 120 N x\n"), 1001));
  EXPECT_TRUE(IsEventDue(ParseEventLine("-5 120 N x\n"), -5));
}

// A waiting timer's record comes from a file: any time it holds gives a
// count, never an overflow.
TEST(DueCheckRule, TheTimeLeftSaturatesAtTheEndsOfTheClock) {
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  // Each row is {event time, now, expected left}: MAX - 10 at -3 gives MAX - 7, while at -11 it
  // would be MAX + 1 and saturates to MAX; 5 at MIN overflows likewise; MIN at 5 is already due,
  // giving 0.
  const std::array<std::array<int64_t, 3>, 8> cases{{
      {100, 40, 60},
      {40, 100, 0},
      {MAX, -3, MAX},
      {MAX - 10, -3, MAX - 7},
      {MAX - 10, -11, MAX},
      {MIN, 5, 0},
      {MIN + 1, MAX, 0},
      {5, MIN, MAX},
  }};
  for (const auto& [at, now, left] : cases)
    EXPECT_EQ(SecondsLeft(ParseEventLine(std::to_string(at) + " 1 N x"), now), left)
        << at << " " << now;
}

class DueCheck : public testing::FakeWorld {
 protected:
  // The line `offset` seconds from now becomes the kept line, and the
  // next-event record as the selection writes it.
  std::string Keep(int64_t offset, const char* errorlevel) {
    // The event is parsed from the LF form; the record on disk ends in CRLF, which is what
    // LASTEVEN.DAT is expected to match.
    std::string line = std::to_string(clock.now + offset) + " " + errorlevel + " Y Mail run\n";
    WriteBytes(dir / "NEXTEVEN.DAT", line.substr(0, line.size() - 1) + "\r\n");
    kept = ParseEventLine(line);
    return line;
  }
  Event kept;
  FileFailure failure;
};

TEST_F(DueCheck, DueInThePassWhoseReadingEqualsTheTime) {
  std::string line = Keep(2, "120");
  EXPECT_EQ(CheckEventDue(dir, kept, clock.now, &failure).status, DueStatus::NotDue);
  clock.Advance(1);
  EXPECT_EQ(CheckEventDue(dir, kept, clock.now, &failure).status, DueStatus::NotDue);
  EXPECT_FALSE(testing::Exists(dir / "LASTEVEN.DAT"));
  clock.Advance(1);
  DueResult r = CheckEventDue(dir, kept, clock.now, &failure);
  EXPECT_EQ(r.status, DueStatus::Due);
  EXPECT_EQ(r.errorlevel, 120);
  EXPECT_EQ(ReadBytes(dir / "LASTEVEN.DAT"), ReadBytes(dir / "NEXTEVEN.DAT"));
  EXPECT_EQ(ReadBytes(dir / "LASTEVEN.DAT"), line.substr(0, line.size() - 1) + "\r\n");
}

TEST_F(DueCheck, CaughtUpEventIsDueAtOnce) {
  Keep(-300, "42");
  DueResult r = CheckEventDue(dir, kept, clock.now, &failure);
  EXPECT_EQ(r.status, DueStatus::Due);
  EXPECT_EQ(r.errorlevel, 42);
}

TEST_F(DueCheck, ClockSetBackWaitsForTheTimeAgain) {
  Keep(60, "7");
  // Back 3600 and forward 3659 leaves the clock 59 seconds before now, one short of the event's
  // 60.
  clock.Advance(-3600);
  EXPECT_EQ(CheckEventDue(dir, kept, clock.now, &failure).status, DueStatus::NotDue);
  clock.Advance(3659);
  EXPECT_EQ(CheckEventDue(dir, kept, clock.now, &failure).status, DueStatus::NotDue);
  clock.Advance(1);
  EXPECT_EQ(CheckEventDue(dir, kept, clock.now, &failure).status, DueStatus::Due);
}

TEST_F(DueCheck, EveryErrorlevelEndsTheSameWay) {
  struct Case {
    const char* token;
    int16_t errorlevel;
  } cases[] = {{"0", 0},     {"1", 1},     {"000", 0}, {"001", 1}, {"005", 5},
               {"255", 255}, {"999", 999}, {"-1", -1}, {"ABC", 0}, {"12X", 12}};
  for (const Case& c : cases) {
    // Removed so each case proves its own write rather than finding the previous case's record.
    std::filesystem::remove(dir / "LASTEVEN.DAT");
    std::string line = Keep(0, c.token);
    DueResult r = CheckEventDue(dir, kept, clock.now, &failure);
    EXPECT_EQ(r.status, DueStatus::Due) << c.token;
    EXPECT_EQ(r.errorlevel, c.errorlevel) << c.token;
    EXPECT_EQ(ReadBytes(dir / "LASTEVEN.DAT"), line.substr(0, line.size() - 1) + "\r\n") << c.token;
  }
}

TEST_F(DueCheck, RecordThatCannotBeWritten) {
  Keep(0, "120");
  // A directory at the record's name makes the write fail with EISDIR; failure names the file, and
  // the directory is left in place.
  testing::PlantBusyDirectory(dir / "LASTEVEN.DAT");
  DueResult r = CheckEventDue(dir, kept, clock.now, &failure);
  EXPECT_EQ(r.status, DueStatus::RecordFailed);
  EXPECT_EQ(failure.path, "LASTEVEN.DAT");
  EXPECT_EQ(failure.reason, std::strerror(EISDIR));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "LASTEVEN.DAT"));
}

TEST_F(DueCheck, NewRecordReplacesTheOld) {
  // A longer older line checks that the replacement leaves none of its tail behind.
  WriteBytes(dir / "LASTEVEN.DAT",
             "12345 9 N an older event with a longer subject than the new one\r\n");
  std::string line = Keep(0, "120");
  ASSERT_EQ(CheckEventDue(dir, kept, clock.now, &failure).status, DueStatus::Due);
  EXPECT_EQ(ReadBytes(dir / "LASTEVEN.DAT"), line.substr(0, line.size() - 1) + "\r\n");
}

}  // namespace
}  // namespace zv
