/*
 * Tests the schedule check through a table of cases. Each case writes a whole ZVTIMER.CFG into a
 * scratch directory, runs CheckScheduleFile with fixed function-key levels, formats each finding
 * in the order it is handed on, and compares that list and the event-line count. Each case also
 * expands the event list from the same directory with a fixed clock. It requires the check to find
 * no error exactly when the expansion writes the list, which ties the check's errors to the run's
 * own validation. Separate tests cover a file that cannot be opened and the rule, offset and field
 * ParseScheduleLine gives for each broken line.
 */
#include "schedule/schedule_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "dos/text_file.h"
#include "schedule/event_list.h"
#include "schedule/schedule_file.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// F1 150, F10 200, the others without errorlevel.
const FunctionKeyLevels KEYS = {150, {}, {}, {}, {}, {}, {}, {}, {}, 200};

// The check of ZVTIMER.CFG with the findings it hands on, in their order.
FileCheck Check(const WorkDir& dir, std::vector<Diagnostic>& found) {
  // The sink lambda appends each finding to `found` as it is handed on, so `found` keeps the
  // check's order. SystemFileReader reads the real file the case wrote into the scratch directory.
  return CheckScheduleFile(
      dir, KEYS, [&found](const Diagnostic& d) { found.push_back(d); }, SystemFileReader());
}

struct Case {
  // Names the case and becomes its test name through the name generator at the end of the suite.
  const char* what;
  std::string text;
  // The expected findings as FormatDiagnostic prints them, in the order they are handed on; empty
  // for a file that draws none.
  std::vector<std::string> findings;
  // The expected check.lines: schedule lines, broken ones included, but no comments or short
  // lines.
  size_t eventLines;
};

// A parameterized fixture with no members of its own; each Case is one instance.
class ScheduleCheckTable : public ::testing::TestWithParam<Case> {};

// One test body serves every row of the table, so a new rule needs only a new Case.
TEST_P(ScheduleCheckTable, FindingsAndTheRunsVerdict) {
  const Case& c = GetParam();
  ScratchDir dir;
  // The case text is the whole file, so cases can leave off the last line end or end with Ctrl-Z
  // to show how the last line is read.
  WriteBytes(dir / "ZVTIMER.CFG", c.text);
  std::vector<Diagnostic> found;
  FileCheck check = Check(dir, found);
  std::vector<std::string> got;
  got.reserve(found.size());
  // Findings without a line, such as the file-wide errors, print as "ZVTIMER.CFG: error: ..." with
  // no numbers.
  for (const Diagnostic& d : found) got.push_back(FormatDiagnostic("ZVTIMER.CFG", d));
  EXPECT_EQ(got, c.findings);
  // A broken line still counts: "too short" and the all-"-" mask case both expect 1. A comment
  // line and an empty line do not, so "a good file" expects 1.
  EXPECT_EQ(check.lines, c.eventLines);
  // The check refuses exactly what the run's validation refuses.
  testing::FakeClock clock;
  // The expansion takes this clock's time, so fixing it keeps the verdict the same whenever the
  // test runs.
  clock.Set(2026, 3, 11, 5, 50);
  // Receives the expansion's failure reason; the comparison only uses whether the list was
  // written.
  FileFailure failure;
  EXPECT_EQ(check.Count(Severity::Error) == 0,
            ExpandEventList(dir, clock.now, SystemFileReader(), &failure) == ExpandResult::Written);
}

// A line that draws no finding: every day, a time within the clock, and errorlevel 120, which is
// not the timer's own code, a signal's code, or F1's 150 or F10's 200. Cases append to it or
// prefix it.
const std::string GOOD = "******* 06:30 120 N Daily backup\n";

// Columns are 1-based: after a 7-character mask and a blank, the time is at 9, the errorlevel at
// 15 and the flag at 19. Worked examples: 99:99 is 99*60+99 = 6039 minutes, 6039/1440 = 4 days,
// 6039-5760 = 279 = 04:39, and 4-2 = 2 days skipped. 24:00 on Monday to Friday shifts one day to
// Tuesday to Saturday. 300&0xFF = 44, 258 gives 2 (ESC), -1 gives 255, 456 gives 200 (F10), and
// 386 gives 130 (SIGINT). The long line is 20+240+1 = 261 characters with its line end.
INSTANTIATE_TEST_SUITE_P(
    Table, ScheduleCheckTable,
    ::testing::Values(
        Case{"a good file", "; days\n" + GOOD + "\n", {}, 1},
        // errors: every rule the run applies, at the field that breaks it
        Case{"time not HH:MM",
             GOOD + "\n\n\n\n\n\n\n\n\n\n******* 7:30 120 N Late\n",
             {"ZVTIMER.CFG:12:9: error: time \"7:30\" is not HH:MM"},
             2},
        Case{"too short",
             "******* 06:30 1\n",
             {"ZVTIMER.CFG:1:1: error: line too short for a schedule line (16 characters with its "
              "line end; at least 18)"},
             1},
        Case{"field missing",
             "******* 06:30 120      \n",
             {"ZVTIMER.CFG:1:24: error: forced flag missing"},
             1},
        Case{"mask length",
             "****** 06:30 120 N x\n",
             {"ZVTIMER.CFG:1:1: error: day mask \"******\" is not 7 characters"},
             1},
        Case{"mask character",
             "  **+**** 06:30 120 N x\n",
             {"ZVTIMER.CFG:1:5: error: day mask holds \"+\"; only \"*\" and \"-\" mark the days"},
             1},
        Case{"errorlevel length",
             "******* 06:30 1200 N x\n",
             {"ZVTIMER.CFG:1:15: error: errorlevel \"1200\" is longer than 3 characters"},
             1},
        Case{"flag letter",
             "******* 06:30 120 X x\n",
             {"ZVTIMER.CFG:1:19: error: forced flag \"X\" begins with neither Y nor N"},
             1},
        Case{"no schedule line",
             "; only\n\n  \n",
             {"ZVTIMER.CFG: error: no schedule line (nothing but comments and short lines)"},
             0},
        Case{"no event on any day",
             "------- 06:30 120 N never\n",
             {"ZVTIMER.CFG: error: no event on any day (every day mask is all \"-\")"},
             1},
        Case{"every bad line, not only the first",
             "******* 06:30 120 X a\n" + GOOD + "******* 6:30 1 N b\n",
             {"ZVTIMER.CFG:1:19: error: forced flag \"X\" begins with neither Y nor N",
              "ZVTIMER.CFG:3:9: error: time \"6:30\" is not HH:MM"},
             3},
        // warnings: what the run accepts but an operator almost never means
        Case{"listed after a later event of the same day",
             "--*---- 18:00 120 N evening\n--*---- 09:00 121 N morning\n**----- 08:00 122 N other "
             "days\n",
             {"ZVTIMER.CFG:2:9: warning: 09:00 is listed after the later 18:00 of line 1 on "
              "Wednesday; it is passed over once that one fires"},
             3},
        Case{"two events at one day and time",
             "*------ 06:30 120 N a\n-*----- 06:30 121 N b\n**----- 06:30 122 N c\n",
             {"ZVTIMER.CFG:3:9: warning: same day and time as line 1 (Monday 06:30); only the "
              "first of them fires"},
             3},
        // The last line counts without its line end as with one; a final
        // Ctrl-Z is no line.
        Case{"a last line without line end is checked",
             GOOD + "******* 6:30 120 N late",
             {"ZVTIMER.CFG:2:9: error: time \"6:30\" is not HH:MM"},
             2},
        Case{"a good last line without line end", GOOD + "******* 07:00 121 N x", {}, 2},
        Case{"a last comment without line end is no matter", GOOD + "; end", {}, 1},
        Case{"a final Ctrl-Z is no line", GOOD + "\x1A", {}, 1},
        Case{"line longer than 255 characters",
             "******* 06:30 120 N " + std::string(240, 's') + "\n",
             {"ZVTIMER.CFG:1: warning: line of 261 characters; only its first 254 are read"},
             1},
        Case{"long comment",
             ";" + std::string(300, '-') + "******* 00:01 199 Y commented out\n" + GOOD,
             {"ZVTIMER.CFG:1: warning: line of 335 characters; only its first 254 are read"},
             1},
        Case{
            "non-numeric time",
            "******* AB:CD 120 N x\n******* 07.30 121 N y\n",
            {"ZVTIMER.CFG:1:9: warning: time \"AB:CD\" is not HH:MM in digits; it is read as 00:00",
             "ZVTIMER.CFG:2:9: warning: time \"07.30\" is not HH:MM in digits; it is read as "
             "07:30"},
            2},
        // Hours and minutes beyond the clock are added up as they stand.
        Case{"times beyond the clock, with what they are and when they fire",
             "------* -1:00 122 N z\n"
             "******* 06:61 121 N y\n"
             "*****-- 24:00 120 N x\n"
             "-----*- 23:60 125 N u\n"
             "-----** 24:30 124 N v\n"
             "*-*---* 99:99 123 N w\n",
             {"ZVTIMER.CFG:1:9: warning: -1:00 is 23:00 of the day before: fires Saturday",
              "ZVTIMER.CFG:2:9: warning: 06:61 fires at 07:01",
              // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message split over lines
              "ZVTIMER.CFG:3:9: warning: 24:00 is 00:00 of the next day: fires Tuesday to "
              "Saturday",
              "ZVTIMER.CFG:4:9: warning: 23:60 is 00:00 of the next day: fires Sunday",
              "ZVTIMER.CFG:5:9: warning: 24:30 is 00:30 of the next day: fires Sunday and Monday",
              "ZVTIMER.CFG:6:9: warning: 99:99 is 04:39 of the day 4 days later; the timer looks "
              "ahead from yesterday only, so each start skips this line's events due today and "
              "in the next 2 days"},
             6},
        // From two days on, the expansion from yesterday loses events.
        Case{"times two days and more ahead skip events",
             "******* 47:59 120 N a\n"
             "******* 48:00 121 N b\n"
             "******* 72:00 122 N c\n",
             {"ZVTIMER.CFG:1:9: warning: 47:59 is 23:59 of the next day: fires every day",
              "ZVTIMER.CFG:2:9: warning: 48:00 is 00:00 of the day 2 days later; the timer looks "
              "ahead from yesterday only, so each start skips this line's events due today",
              "ZVTIMER.CFG:3:9: warning: 72:00 is 00:00 of the day 3 days later; the timer looks "
              "ahead from yesterday only, so each start skips this line's events due today and "
              "tomorrow"},
             3},
        Case{"every day at 24:00 is every day",
             "******* 24:00 120 N x\n",
             {"ZVTIMER.CFG:1:9: warning: 24:00 is 00:00 of the next day: fires every day"},
             1},
        Case{"non-numeric errorlevel",
             "******* 06:30 1a N x\n",
             {"ZVTIMER.CFG:1:15: warning: errorlevel \"1a\" is not a number; it is read as 1",
              "ZVTIMER.CFG:1:15: warning: errorlevel 1 is the timer's own exit code for an error"},
             1},
        Case{"errorlevels outside 0..255 or the timer's own",
             "*------ 06:30 300 N a\n-*----- 06:30 258 N b\n--*---- 06:30 -1 N c\n---*--- 06:30 "
             "002 N d\n----*-- 06:30 3 N e\n",
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message split over lines
             {"ZVTIMER.CFG:1:15: warning: errorlevel 300 is outside 0..255; the timer ends with "
              "exit code 44",
              "ZVTIMER.CFG:2:15: warning: errorlevel 258 is outside 0..255; the timer ends with "
              "exit code 2, its own exit code for ESC",
              "ZVTIMER.CFG:3:15: warning: errorlevel -1 is outside 0..255; the timer ends with "
              "exit code 255",
              "ZVTIMER.CFG:4:15: warning: errorlevel 2 is the timer's own exit code for ESC",
              "ZVTIMER.CFG:5:15: warning: errorlevel 3 is the timer's own exit code for an illegal "
              "abort semaphore"},
             5},
        Case{"errorlevel of a function key",
             "******* 06:30 150 N a\n******* 07:00 456 N b\n",
             {"ZVTIMER.CFG:1:15: warning: errorlevel 150 is also the errorlevel of F1; a script "
              "cannot tell the event from the key",
              "ZVTIMER.CFG:2:15: warning: errorlevel 456 is outside 0..255; the timer ends with "
              "exit code 200",
              "ZVTIMER.CFG:2:15: warning: errorlevel 456 is also the errorlevel of F10; a script "
              "cannot tell the event from the key"},
             2},
        Case{"errorlevels a signal's stop gives too",
             "*------ 06:30 129 N a\n-*----- 06:30 130 N b\n--*---- 06:30 131 N c\n---*--- "
             "06:30 137 N d\n----*-- 06:30 143 N e\n-----*- 06:30 386 N f\n------* 06:30 "
             "132 N g\n",
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message split over lines
             {"ZVTIMER.CFG:1:15: warning: errorlevel 129 is also the exit code of a timer stopped "
              "by SIGHUP; a script cannot tell the event from the stop",
              "ZVTIMER.CFG:2:15: warning: errorlevel 130 is also the exit code of a timer stopped "
              "by SIGINT; a script cannot tell the event from the stop",
              "ZVTIMER.CFG:3:15: warning: errorlevel 131 is also the exit code of a timer stopped "
              "by SIGQUIT; a script cannot tell the event from the stop",
              "ZVTIMER.CFG:4:15: warning: errorlevel 137 is also the exit code of a timer stopped "
              "by SIGKILL; a script cannot tell the event from the stop",
              "ZVTIMER.CFG:5:15: warning: errorlevel 143 is also the exit code of a timer stopped "
              "by SIGTERM; a script cannot tell the event from the stop",
              "ZVTIMER.CFG:6:15: warning: errorlevel 386 is outside 0..255; the timer ends with "
              "exit code 130",
              "ZVTIMER.CFG:6:15: warning: errorlevel 386 is also the exit code of a timer stopped "
              "by SIGINT; a script cannot tell the event from the stop"},
             7},
        Case{"forced flag other than Y or N",
             "******* 06:30 120 Yes a\n******* 07:00 121 no b\n******* 08:00 122 y c\n",
             {"ZVTIMER.CFG:1:19: warning: forced flag \"Yes\" is not Y or N; it is read as Y "
              "(forced), and the subject is \"none\"",
              "ZVTIMER.CFG:2:19: warning: forced flag \"no\" is not Y or N; it is read as N "
              "(unforced), and the subject is \"none\""},
             3},
        // The subject's first word taken for the flag: the subject loses it.
        Case{"a line without its forced flag",
             "******* 02:00 126 Nightly clean-up\n",
             {"ZVTIMER.CFG:1:19: warning: forced flag \"Nightly\" is not Y or N; it is read as N "
              "(unforced), and the subject starts at column 27: \"clean-up\""},
             1}),
    [](const ::testing::TestParamInfo<Case>& test) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, so every other
      // character of `what` becomes '_'. Names must stay unique, so two cases with the same `what`
      // would clash.
      std::string name;
      for (char c : std::string(test.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The scratch directory is left empty, so ZVTIMER.CFG is missing. CheckScheduleFile reports one
// error carrying the open failure's reason.
TEST(ScheduleCheck, AFileThatCannotBeOpenedIsAnError) {
  ScratchDir dir;
  std::vector<Diagnostic> found;
  FileCheck check = Check(dir, found);
  // Only CheckSchedule sets `opened`, and it is never reached when the open fails.
  EXPECT_FALSE(check.opened);
  EXPECT_EQ(check.Count(Severity::Error), 1u);
  ASSERT_EQ(found.size(), 1u);
  // The reason is the system's text for a missing file, and the finding has no line, so no numbers
  // are printed.
  EXPECT_EQ(FormatDiagnostic("ZVTIMER.CFG", found[0]),
            "ZVTIMER.CFG: error: cannot be opened: No such file or directory");
}

// Calls ParseScheduleLine directly. `offset` is 0-based (the check adds 1 for the column), and
// `field` is the text that breaks the rule, empty when the field is missing.
TEST(ScheduleLineRules, EachRuleWithTheFieldThatBreaksIt) {
  struct RuleCase {
    const char* line;
    ScheduleRule rule;
    // For a missing field the offset points past the last blank: 7 stars and 13 blanks give 20.
    // The tab case shows a tab separating fields like a blank.
    size_t offset;
    const char* field;
  } cases[] = {
      {"******* 06:30 120 N ok\n", ScheduleRule::None, 0, ""},
      {"******* 06:3 1 Y\n", ScheduleRule::TooShort, 0, "******* 06:3 1 Y\n"},
      {"*******             \n", ScheduleRule::NoTime, 20, ""},
      {"******* 06:30             \n", ScheduleRule::NoErrorlevel, 26, ""},
      {"******** 06:30 120 N x\n", ScheduleRule::DayMaskLength, 0, "********"},
      {"******* 006:30 120 N x\n", ScheduleRule::TimeLength, 8, "006:30"},
      {"******* 06:30\t1234 N x\n", ScheduleRule::ErrorlevelLength, 14, "1234"},
      {"******* 06:30 120 x x\n", ScheduleRule::ForcedFlagLetter, 18, "x"},
      {" ***-**. 06:30 120 N x\n", ScheduleRule::DayMaskCharacter, 7, "."},
  };
  // Each expectation streams the line, so a failure names the row that broke.
  for (const auto& c : cases) {
    ParsedScheduleLine broken = ParseScheduleLine(c.line);
    EXPECT_EQ(broken.rule, c.rule) << c.line;
    EXPECT_EQ(broken.offset, c.offset) << c.line;
    EXPECT_EQ(broken.field, c.field) << c.line;
  }
}

}  // namespace
}  // namespace zv
