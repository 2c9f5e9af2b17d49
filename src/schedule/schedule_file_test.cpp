/*
 * Tests the line rules and the held schedule with table-driven cases. ClassifyLine and
 * ParseScheduleLine are tried on single lines. ReadSchedule with a ScheduleReader runs over
 * in-memory files to check whole-file verdicts and entry counts, and Schedule's packed storage is
 * read back through operator[]. Files come from TextFile::FromBytes, so line ends, Ctrl-Z and
 * overlong lines are exercised without disk access. The last test checks that a reader refuses
 * every line after the first broken one.
 */
#include "schedule/schedule_file.h"

#include <gtest/gtest.h>

#include "dos/text_file.h"
#include "schedule/event_line.h"
#include "testing/test_fakes.h"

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
  // A ";" counts only in column 1 and is checked before length, so ";\n" with two characters is a
  // comment, and a line whose ";" follows a blank is a schedule line.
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
  // Only validity is compared, not which rule broke. "******* 06:3 1 Y\n" fails for its 17
  // characters, "******* 06:30 120\n" has 18 and fails at its flag, and "    \n" is too short
  // although it classifies as a schedule line.
  for (const Case& c : cases)
    EXPECT_EQ(ParseScheduleLine(c.line).rule == ScheduleRule::None, c.valid) << c.line;
}

TEST(ScheduleLine, Fields) {
  // The time cases trace the number reading: "AB:CD" gives hour 0 and minute 0, and "-9999" gives
  // hour -9999 and minute 99 from the characters after its third. "xy\n" keeps "xy", while "x\n"
  // becomes "none".
  struct Case {
    const char* line;
    uint8_t days;  // bit p: "*" at mask position p (0 = Monday)
    const char* time;
    int16_t hour, minute;
    const char* errorlevel;
    const char* flag;
    const char* subject;
  } cases[] = {
      {"******* 06:30 120 N Daily backup\n", 0b1111111, "06:30", 6, 30, "120", "N", "Daily backup"},
      {"  -*----- 25:30   5  Yes   two  blanks  \n", 0b0000010, "25:30", 25, 30, "5", "Yes",
       "two  blanks  "},
      {"*-*-*-*\t08:05\t007\ty\tTabbed\n", 0b1010101, "08:05", 8, 5, "007", "y", "Tabbed"},
      {"------* AB:CD 120 N x\n", 0b1000000, "AB:CD", 0, 0, "120", "N", "none"},
      {"******* 99:99 120 N xy\n", 0b1111111, "99:99", 99, 99, "120", "N", "xy"},
      {"------- 06:30 120 N\n", 0, "06:30", 6, 30, "120", "N", "none"},
      {"******* -9999 120 N x y\n", 0b1111111, "-9999", -9999, 99, "120", "N", "x y"},
  };
  // Expected days are written with bit 0 rightmost, so the mask "-*-----" is 0b0000010.
  for (const Case& c : cases) {
    ParsedScheduleLine parsed = ParseScheduleLine(c.line);
    ASSERT_EQ(parsed.rule, ScheduleRule::None) << c.line;
    const ScheduleEntry& e = parsed.entry;
    EXPECT_EQ(e.days, c.days) << c.line;
    EXPECT_EQ(parsed.time, c.time) << c.line;
    EXPECT_EQ(e.hour, c.hour) << c.line;
    EXPECT_EQ(e.minute, c.minute) << c.line;
    EXPECT_EQ(e.errorlevelToken, c.errorlevel) << c.line;
    EXPECT_EQ(e.forcedFlag, c.flag) << c.line;
    // Subjects keep inner and trailing blanks; only the line end is dropped, as "two  blanks  "
    // shows.
    EXPECT_EQ(e.subject, c.subject) << c.line;
  }
}

TEST(ScheduleFile, WholeFileVerdict) {
  using V = ScheduleVerdict;
  struct Case {
    const char* name;
    std::string bytes;
    ScheduleVerdict verdict;
    // Only lines kept before the verdict settled are counted. "one bad line spoils all" keeps its
    // first line, and "long bad line" keeps none because its only line fails.
    size_t entries;
  } cases[] = {
      {"one good line", "******* 06:30 120 N Backup\r\n", V::Valid, 1},
      {"LF line ends", "; events\n******* 06:30 120 N Backup\n\n", V::Valid, 1},
      {"only comments and short lines", "; events\r\n\r\n   \r\n;x\r\n", V::NoScheduleLine, 0},
      {"empty file", "", V::NoScheduleLine, 0},
      {"one bad line spoils all", "******* 06:30 120 N a\r\n; c\r\n******* 06:30 120 X b\r\n",
       V::BrokenLine, 1},
      {"every mask off is valid", "------- 06:30 120 N Never\r\n", V::Valid, 1},
      // The last line counts without its line end as with one; a Ctrl-Z
      // ends the file, and a final one is no line.
      {"bad unterminated last line", "******* 06:30 120 N a\r\nnonsense here", V::BrokenLine, 1},
      {"good unterminated last line only", "******* 06:30 120 N a", V::Valid, 1},
      {"short unterminated last line", "******* 06:30 120 N a\r\nabc", V::Valid, 1},
      {"unterminated line of 17 counts its line end", "******* 06:30 1 N", V::Valid, 1},
      {"final Ctrl-Z", "******* 06:30 120 N a\r\n\x1A", V::Valid, 1},
      {"good line ended by Ctrl-Z", "******* 06:30 120 N a\x1A", V::Valid, 1},
      {"Ctrl-Z ends the file", "******* 06:30 120 N a\r\n\x1Agarbage line\r\n", V::Valid, 1},
      // A line longer than 255 characters is one line, its subject cut.
      {"240-character subject", "******* 06:30 120 N " + std::string(240, 's') + "\r\n", V::Valid,
       1},
      {"long line of blanks behind a good line",
       "******* 06:30 120 N a" + std::string(400, ' ') + "\r\n", V::Valid, 1},
      {"long bad line", "******* 06:30 120 X " + std::string(300, 's') + "\r\n", V::BrokenLine, 0},
      {"long comment whose tail is a bad line",
       ";" + std::string(254, '-') + "nonsense\r\n******* 06:30 120 N a\r\n", V::Valid, 1},
      // The last line counts at every length.
      {"bad unterminated last line of 255", "******* 06:30 120 N a\r\n" + std::string(255, '?'),
       V::BrokenLine, 1},
      {"good unterminated last line of 255 only", "******* 06:30 120 N " + std::string(235, 's'),
       V::Valid, 1},
      {"good unterminated last line of 300",
       "******* 06:30 120 N a\r\n******* 07:30 121 N " + std::string(300, 's'), V::Valid, 2},
  };
  // The 263-character comment is kept as its first 254 characters and stays a comment; its tail
  // "nonsense" is dropped rather than read as a new line, so the file is Valid with 1 entry.
  // Likewise, "abc" without a line end becomes four characters with one and is ignored as short.
  for (const Case& c : cases) {
    Schedule schedule;
    ScheduleReader reader(schedule);
    ReadSchedule(*TextFile::FromBytes(c.bytes), reader);
    EXPECT_EQ(reader.Verdict(), c.verdict) << c.name;
    EXPECT_EQ(schedule.size(), c.entries) << c.name;
  }
}

TEST(ScheduleFile, HeldFormKeepsWhatTheEventLineNeeds) {
  Schedule schedule;
  ScheduleReader reader(schedule);
  // Leading blanks, repeated blanks and a tab all separate fields, while the subject keeps its
  // inner double blank and its trailing blank.
  ASSERT_TRUE(reader.Add("  *-*-*-*  25:30\t005 yes  Two  blanks \n"));
  // "x\n" has fewer than 3 characters, so this entry's subject reads back as "none".
  ASSERT_TRUE(reader.Add("------* 07:00 1 N x\n"));
  // The comment is accepted but not stored, so four lines leave three entries.
  ASSERT_TRUE(reader.Add("; comment\n"));
  const std::string longSubject(120, 's');
  ASSERT_TRUE(reader.Add("-*----- 07:00 1 N " + longSubject + "\n"));
  ASSERT_EQ(schedule.size(), 3u);
  ScheduleEntry a = schedule[0];
  EXPECT_EQ(a.days, 0b1010101);  // Monday, Wednesday, Friday, Sunday
  EXPECT_EQ(a.hour, 25);
  EXPECT_EQ(a.minute, 30);
  EXPECT_EQ(a.errorlevelToken, "005");
  EXPECT_EQ(a.forcedFlag, "yes");
  EXPECT_EQ(a.subject, "Two  blanks ");
  EXPECT_EQ(schedule[1].days, 0b1000000);
  EXPECT_EQ(schedule[1].subject, "none");
  // No more of a subject is kept than an event line can hold.
  EXPECT_EQ(schedule[2].subject, longSubject.substr(0, MAX_SUBJECT));
  EXPECT_TRUE(schedule.HasAnyDay());

  // An all "-" mask passes every line rule, yet HasAnyDay stays false.
  Schedule none;
  ScheduleReader never(none);
  ASSERT_TRUE(never.Add("------- 07:00 1 N x\n"));
  EXPECT_FALSE(none.HasAnyDay());
}

TEST(ScheduleFile, ManyEntriesAcrossTextBlocks) {
  // More text than one block holds: every entry comes back whole.
  Schedule schedule;
  ScheduleReader reader(schedule);
  // Each entry stores 100 to 102 text bytes (a token of 1 to 3, the flag "Y" and a 98-byte
  // subject). That makes about 2 MB for 20000 entries, more than one 1048576-byte block.
  const std::string subject(98, 's');
  for (int i = 0; i < 20000; ++i)
    ASSERT_TRUE(reader.Add("******* 06:30 " + std::to_string(i % 1000) + " Y " + subject + "\n"));
  ASSERT_EQ(schedule.size(), 20000u);
  // Stepping by 997 samples entries 0 through 19940 across both blocks, and the varying token
  // lengths shift every later offset.
  for (size_t i = 0; i < schedule.size(); i += 997) {
    EXPECT_EQ(schedule[i].errorlevelToken, std::to_string(i % 1000));
    EXPECT_EQ(schedule[i].forcedFlag, "Y");
    EXPECT_EQ(schedule[i].subject, subject);
  }
}

TEST(ScheduleFile, ReaderStopsAtTheFirstBrokenLine) {
  Schedule schedule;
  ScheduleReader reader(schedule);
  EXPECT_TRUE(reader.Add("******* 06:30 120 N a\n"));
  // This line is long enough, but its time has four characters, so it breaks a rule and is
  // refused.
  EXPECT_FALSE(reader.Add("******* 6:30 120 N short time\n"));
  // A valid line after the broken one is also refused and not stored, which leaves only the first
  // entry.
  EXPECT_FALSE(reader.Add("******* 06:30 120 N good again\n"));
  EXPECT_EQ(reader.Verdict(), ScheduleVerdict::BrokenLine);
  EXPECT_EQ(schedule.size(), 1u);
}

}  // namespace
}  // namespace zv
