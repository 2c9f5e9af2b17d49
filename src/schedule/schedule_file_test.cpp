#include "schedule/schedule_file.h"

#include <gtest/gtest.h>

#include "support/test_fakes.h"

namespace zv {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

TEST(ScheduleLine, Classes) {
  struct Case {
    const char* line;
    LineKind kind;
  } cases[] = {
      {"; a comment\n", LineKind::Comment},
      {";\n", LineKind::Comment},
      {" ; not a comment\n", LineKind::Schedule},
      {"\n", LineKind::Short},
      {"   \n", LineKind::Short},
      {"    \n", LineKind::Schedule},  // five characters with the line end
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyLine(c.line), c.kind) << c.line;
}

TEST(ScheduleLine, Validation) {
  struct Case {
    const char* line;
    bool valid;
  } cases[] = {
      {"******* 06:30 120 N Daily backup\n", true},
      {"*-*-*-- 23:59 005 Y x y z\n", true},
      {"------- 06:30 120 N all days off\n", true},
      // 18 characters with the line end is the shortest valid line.
      {"******* 06:30 1 Y\n", true},
      {"******* 06:3 1 Y\n", false},
      {"    \n", false},
      {" ; behind a blank is no comment\n", false},
      // Leading blanks, repeated blanks and tabs all separate.
      {"   ******* 06:30 120 N lead\n", true},
      {"*******    06:30   120    N   wide\n", true},
      {"*******\t06:30\t120\tN\ttabs\n", true},
      {"\t******* 06:30 120 N tab in front\n", true},
      // Only the time's length counts.
      {"******* 99:99 120 N x\n", true},
      {"******* AB:CD 120 N x\n", true},
      {"******* 6:30 120 N subject\n", false},
      {"******* 006:30 120 N subject\n", false},
      // Errorlevel tokens of one to three characters, not necessarily numbers.
      {"******* 06:30 12 N x\n", true},
      {"******* 06:30 abc N x\n", true},
      {"******* 06:30 1200 N x\n", false},
      // Flags: first letter Y or N, either case.
      {"******* 06:30 120 y x\n", true},
      {"******* 06:30 120 n x\n", true},
      {"******* 06:30 120 Yes x\n", true},
      {"******* 06:30 120 No x\n", true},
      {"******* 06:30 120 X x\n", false},
      {"******* 06:30 120\n", false},
      {"******* 06:30 120    \n", false},
      // Masks: seven of "*" and "-".
      {"*****+* 06:30 120 N x\n", false},
      {"****** 06:30 120 N subject\n", false},
      {"******** 06:30 120 N subject\n", false},
      // A missing subject is "none".
      {"******* 06:30 120 N\n", true},
      {"******* 06:30 120 N x\n", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidScheduleLine(c.line), c.valid) << c.line;
}

TEST(ScheduleLine, Fields) {
  struct Case {
    const char* line;
    const char* mask;
    const char* time;
    int16_t hour, minute;
    const char* errorlevel;
    const char* flag;
    const char* subject;
  } cases[] = {
      {"******* 06:30 120 N Daily backup\n", "*******", "06:30", 6, 30, "120", "N", "Daily backup"},
      {"  -*----- 25:30   5  Yes   two  blanks  \n", "-*-----", "25:30", 25, 30, "5", "Yes", "two  blanks  "},
      {"*******\t08:05\t007\ty\tTabbed\n", "*******", "08:05", 8, 5, "007", "y", "Tabbed"},
      {"******* AB:CD 120 N x\n", "*******", "AB:CD", 0, 0, "120", "N", "none"},
      {"******* 99:99 120 N xy\n", "*******", "99:99", 99, 99, "120", "N", "xy"},
      {"******* 06:30 120 N\n", "*******", "06:30", 6, 30, "120", "N", "none"},
  };
  for (const Case& c : cases) {
    ScheduleEntry e = ParseScheduleLine(c.line);
    EXPECT_EQ(e.dayMask, c.mask) << c.line;
    EXPECT_EQ(e.time, c.time) << c.line;
    EXPECT_EQ(e.hour, c.hour) << c.line;
    EXPECT_EQ(e.minute, c.minute) << c.line;
    EXPECT_EQ(e.errorlevelToken, c.errorlevel) << c.line;
    EXPECT_EQ(e.forcedFlag, c.flag) << c.line;
    EXPECT_EQ(e.subject, c.subject) << c.line;
  }
}

TEST(ScheduleFile, WholeFileVerdict) {
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"one good line", "******* 06:30 120 N Backup\r\n", 0},
      {"LF line ends", "; events\n******* 06:30 120 N Backup\n\n", 0},
      {"only comments and short lines", "; events\r\n\r\n   \r\n;x\r\n", 1},
      {"empty file", "", 1},
      {"one bad line spoils all", "******* 06:30 120 N a\r\n******* 06:30 120 X b\r\n", 1},
      {"every mask off is valid", "------- 06:30 120 N Never\r\n", 0},
      // A last line without a line end is not looked at, good or bad.
      {"bad unterminated last line", "******* 06:30 120 N a\r\nnonsense here", 0},
      {"good unterminated last line only", "******* 06:30 120 N a", 1},
      {"Ctrl-Z ends the file", "******* 06:30 120 N a\r\n\x1Agarbage line\r\n", 0},
      // A line longer than 255 characters is one line, its subject cut.
      {"240-character subject", "******* 06:30 120 N " + std::string(240, 's') + "\r\n", 0},
      {"long line of blanks behind a good line", "******* 06:30 120 N a" + std::string(400, ' ') + "\r\n", 0},
      {"long bad line", "******* 06:30 120 X " + std::string(300, 's') + "\r\n", 1},
      {"long comment whose tail is a bad line",
       ";" + std::string(254, '-') + "nonsense\r\n******* 06:30 120 N a\r\n", 0},
      // The last-line rule holds for every length.
      {"bad unterminated last line of 255", "******* 06:30 120 N a\r\n" + std::string(255, '?'), 0},
      {"good unterminated last line of 255 only", "******* 06:30 120 N " + std::string(235, 's'), 1},
      {"bad unterminated last line of 300", "******* 06:30 120 N a\r\n" + std::string(300, '?'), 0},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteBytes("ZVTIMER.CFG", c.bytes);
    EXPECT_EQ(ValidateSchedule(), c.status) << c.name;
  }
}

TEST(ScheduleFile, MissingFileIsRefused) {
  ScratchDir dir;
  EXPECT_EQ(ValidateSchedule(), 1);
}

}  // namespace
}  // namespace zv
