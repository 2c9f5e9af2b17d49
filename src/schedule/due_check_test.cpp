#include "schedule/due_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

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

class DueCheck : public testing::FakeWorld {
 protected:
  // The line `offset` seconds from now becomes the kept line, and the
  // next-event record as the selection writes it.
  std::string Keep(int64_t offset, const char* errorlevel) {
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
  testing::PlantBusyDirectory(dir / "LASTEVEN.DAT");
  DueResult r = CheckEventDue(dir, kept, clock.now, &failure);
  EXPECT_EQ(r.status, DueStatus::RecordFailed);
  EXPECT_EQ(failure.path, "LASTEVEN.DAT");
  EXPECT_EQ(failure.reason, std::strerror(EISDIR));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "LASTEVEN.DAT"));
}

TEST_F(DueCheck, NewRecordReplacesTheOld) {
  WriteBytes(dir / "LASTEVEN.DAT",
             "12345 9 N an older event with a longer subject than the new one\r\n");
  std::string line = Keep(0, "120");
  ASSERT_EQ(CheckEventDue(dir, kept, clock.now, &failure).status, DueStatus::Due);
  EXPECT_EQ(ReadBytes(dir / "LASTEVEN.DAT"), line.substr(0, line.size() - 1) + "\r\n");
}

}  // namespace
}  // namespace zv
