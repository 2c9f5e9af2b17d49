/*
 * Tests the lines that report a refused schedule or settings file. RefusalLines collects
 * diagnostics for one named file and gives back at most five error lines plus a count of the rest,
 * leaving warnings out. Control characters in the file name and the message are shown in caret
 * form rather than passed through. SettingsRefusalLines and ScheduleRefusalLines read real files
 * in the fake world's directory and turn the checks' findings into those lines.
 */
#include "run/refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::WriteBytes;

TEST(RefusalLines, ListsTheFirstFiveErrorsThenCountsTheRestAndSkipsWarnings) {
  RefusalLines lines("ZVTIMER.CFG");
  lines.Add({1, 0, Severity::Warning, "a warning"});
  for (size_t line = 2; line <= 9; ++line) lines.Add({line, 9, Severity::Error, "bad"});
  lines.Add({10, 0, Severity::Warning, "another warning"});
  EXPECT_EQ(lines.Lines(), (std::vector<std::string>{
                               "ZVTIMER.CFG:2:9: error: bad\n",
                               "ZVTIMER.CFG:3:9: error: bad\n",
                               "ZVTIMER.CFG:4:9: error: bad\n",
                               "ZVTIMER.CFG:5:9: error: bad\n",
                               "ZVTIMER.CFG:6:9: error: bad\n",
                               "ZVTIMER.CFG: \u2026 and 3 more\n",
                           }));

  RefusalLines five("ZVTIMER.INI");
  for (size_t line = 1; line <= 5; ++line) five.Add({line, 0, Severity::Error, "bad"});
  // Exactly five errors leave nothing over, so no count line is added; with no errors at all the
  // list is empty.
  EXPECT_EQ(five.Lines().size(), 5u);  // no "and 0 more"
  EXPECT_TRUE(RefusalLines("ZVTIMER.INI").Lines().empty());
}

TEST(RefusalLines, ShowsControlsOfTheFileAndTheDirectoryInsteadOfObeyingThem) {
  // ESC shows as ^[ and BEL as ^G in both the directory part and the message, so a terminal
  // reading the lines never acts on them.
  RefusalLines lines("/tmp/\x1b[2J/ZVTIMER.CFG");
  lines.Add({1, 1, Severity::Error, "subject \"\x1b]0;owned\x07\""});
  for (int i = 0; i < 5; ++i) lines.Add({2, 1, Severity::Error, "bad"});
  const std::vector<std::string> got = lines.Lines();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], "/tmp/^[[2J/ZVTIMER.CFG:1:1: error: subject \"^[]0;owned^G\"\n");
  // Six errors make five listed lines and "and 1 more"; the count line carries the shown file name
  // too.
  EXPECT_EQ(got[5], "/tmp/^[[2J/ZVTIMER.CFG: \u2026 and 1 more\n");
}

class RefusalOfFiles : public testing::FakeWorld {};

TEST_F(RefusalOfFiles, NameTheFilesWithTheDirectoryAndGiveTheChecksErrors) {
  std::string settingsText = testing::VALID_SETTINGS;
  // Removes the 7 bytes of "F7 = 0\n" so that the settings lack only F7; the file is then named
  // under the shown directory "/srv/t".
  settingsText.erase(settingsText.find("F7 = 0\n"), 7);
  WriteBytes(dir / "ZVTIMER.INI", settingsText);
  EXPECT_EQ(SettingsRefusalLines(dir.ShownAs("/srv/t"), SystemFileReader()),
            std::vector<std::string>{"/srv/t/ZVTIMER.INI: error: no F7 value (every key from F1 "
                                     "to F10 needs a line; 0 for no errorlevel)\n"});

  // An event ending with a function key's errorlevel is only a warning.
  WriteBytes(dir / "ZVTIMER.CFG", "******* 06:30 150 N Like F1\n******* 6:30 120 N Backup\n");
  Settings settings;
  settings.F[0] = 150;
  EXPECT_EQ(ScheduleRefusalLines(dir, settings, SystemFileReader()),
            std::vector<std::string>{"ZVTIMER.CFG:2:9: error: time \"6:30\" is not HH:MM\n"});
}

}  // namespace
}  // namespace zv
