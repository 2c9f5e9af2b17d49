/*
 * Tests the operator's settings check by writing ZVTIMER.INI into a scratch directory, running
 * CheckSettingsFile over it and formatting each finding as the text an operator would see. The
 * table test also reads the same file the way the run does and requires an error finding exactly
 * when the run's validation refuses the file, so the check and the run cannot drift apart. KEYS
 * and KeysWith build the ten function-key lines, some of them replaced, and NoKeysAfterF1 appends
 * the errors for keys left without a line. Two further tests cover the key-line count and returned
 * settings, and a file that does not exist.
 */
#include "settings/settings_check.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dos/text_file.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

constexpr char KEYS[] =
    "F1 = 150\nF2 = 0\nF3 = 0\nF4 = 0\nF5 = 0\nF6 = 0\nF7 = 0\nF8 = 0\nF9 = 0\nF10 = 0\n";

struct Checked {
  std::vector<std::string> lines;  // every finding, formatted
  // The number of lines that name a key, taken from check.file.lines.
  size_t keyLines = 0;
  bool valid = false;  // what the run's validation says of the same file
};

// The scratch directory lives only for this call, so the check and the run's reading must both
// finish here, each reading the same bytes from disk.
Checked CheckText(const std::string& text) {
  ScratchDir dir;
  WriteBytes(dir / "ZVTIMER.INI", text);
  Checked out;
  // The check opens the file itself through the system reader, as the run would, rather than being
  // handed the text.
  SettingsCheck check = CheckSettingsFile(dir, SystemFileReader());
  for (const Diagnostic& d : check.file.diagnostics)
    out.lines.push_back(FormatDiagnostic("ZVTIMER.INI", d));
  out.keyLines = check.file.lines;
  FileFailure failure;
  // Opened afresh for the run's own reading, so its position is not shared with the check's
  // reading.
  auto file = TextFile::Open(dir, "ZVTIMER.INI", OpenMode::Read, &failure);
  Settings s;
  ReadSettingsLines(*file, s);
  // A null result is the run's verdict that the settings are valid.
  out.valid = SettingsError(dir, s) == nullptr;
  return out;
}

// KEYS with the lines of some keys written otherwise, in their places.
std::string KeysWith(const std::vector<std::pair<int, std::string>>& lines) {
  std::string keys;
  for (int key = 1; key <= 10; ++key) {
    // By default F1 keeps 150, which is in range, and the other keys 0, which means no errorlevel,
    // so with good Logging and LogDirectory lines the file is valid unless a replacement breaks a
    // rule.
    std::string line = key == 1 ? "F1 = 150" : "F" + std::to_string(key) + " = 0";
    // Each matching pair overwrites `line`, so a later pair for the same key wins. For example,
    // {{10, "F100 = 200"}} puts "F100 = 200" where F10's line would be.
    for (const auto& [which, text] : lines)
      if (which == key) line = text;
    keys += line + "\n";
  }
  return keys;
}

// `findings`, then one for each function key after F1 that has no line.
std::vector<std::string> NoKeysAfterF1(std::vector<std::string> findings) {
  // These findings carry no line number, since no line gave the key. They come after the given
  // findings, which matches the check's order: findings tied to lines first, then the missing
  // values.
  for (int key = 2; key <= 10; ++key)
    findings.push_back("ZVTIMER.INI: error: no F" + std::to_string(key) +
                       " value (every key from F1 to F10 needs a line; 0 for no errorlevel)");
  return findings;
}

// One table row: a test name, the file's full text and every finding expected, in order.
struct Case {
  const char* what;
  std::string text;
  std::vector<std::string> findings;
};

class SettingsCheckTable : public ::testing::TestWithParam<Case> {};

// The findings must match exactly, including their order and wording, not only their count.
TEST_P(SettingsCheckTable, FindingsAndTheRunsVerdict) {
  const Case& c = GetParam();
  Checked got = CheckText(c.text);
  EXPECT_EQ(got.lines, c.findings);
  // Any finding with ": error: " counts as a refusal. Warnings alone leave the file valid for the
  // run too, as in "Logging Yes is Y".
  bool errors = false;
  for (const std::string& line : got.lines)
    errors = errors || line.find(": error: ") != std::string::npos;
  // The check refuses exactly what the run refuses.
  EXPECT_EQ(!errors, got.valid);
}

// A finding's column is that of the word it is about: in "Logging = X" the X is character 11, and
// in "Logging =  Yes" the Y is character 12. A key read as another is reported at column 1. In the
// signal case F9 = 132 draws no finding, so only the listed values are warned of.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsCheckTable,
    ::testing::Values(
        Case{"a good file", std::string("Logging = N\nLogDirectory = none\n") + KEYS, {}},
        Case{"no blank after =", std::string("Logging=Y\nLogDirectory=none\n") + KEYS, {}},
        Case{"Logging word not Y or N",
             std::string("Logging = X\nLogDirectory = none\n") + KEYS,
             {"ZVTIMER.INI:1:11: error: Logging \"X\" begins with neither Y nor N"}},
        Case{"Logging Yes is Y",
             std::string("Logging =  Yes\nLogDirectory = none\n") + KEYS,
             {"ZVTIMER.INI:1:12: warning: Logging \"Yes\" is not Y or N; it is read as Y"}},
        Case{"the last Logging line counts",
             std::string("Logging = X\nLogging = no\nLogDirectory = none\n") + KEYS,
             {"ZVTIMER.INI:2:11: warning: Logging is given again; this value replaces that of "
              "line 1 (the last line for a key counts)",
              "ZVTIMER.INI:2:11: warning: Logging \"no\" is not Y or N; it is read as N"}},
        Case{"directory too short",
             std::string("Logging = Y\nLogDirectory = ab\n") + KEYS,
             {"ZVTIMER.INI:2:16: error: LogDirectory \"ab\" is shorter than 3 characters"}},
        Case{"directory without full path",
             std::string("Logging = Y\nLogDirectory = X:dir\n") + KEYS,
             {"ZVTIMER.INI:2:16: error: LogDirectory \"X:dir\" gives no full path (a drive letter "
              "needs a path from the root, \"..\" must not climb above the root, and the full path "
              "must fit in 79 characters)"}},
        // Out of range as written: a number beyond 16 bits is not named by
        // the limit it is held at.
        Case{"errorlevels out of range at their lines",
             "Logging = N\nLogDirectory = none\n" +
                 KeysWith({{1, "F1 = 99999999999999999999"}, {3, "F3=99"}, {10, "F10 =  251"}}),
             {"ZVTIMER.INI:3:6: error: F1 errorlevel 99999999999999999999 is outside 100..250 (0 "
              "for no errorlevel)",
              "ZVTIMER.INI:5:4: error: F3 errorlevel 99 is outside 100..250 (0 for no errorlevel)",
              "ZVTIMER.INI:12:8: error: F10 errorlevel 251 is outside 100..250 (0 for no "
              "errorlevel)"}},
        Case{"errorlevels a signal's stop gives too",
             "Logging = N\nLogDirectory = none\n" + KeysWith({{2, "F2 = 130"},
                                                              {5, "F5 = 143"},
                                                              {6, "F6 = 131"},
                                                              {7, "F7 = 129"},
                                                              {8, "F8 = 137"},
                                                              {9, "F9 = 132"}}),
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message split over lines
             {"ZVTIMER.INI:4:6: warning: F2 errorlevel 130 is also the exit code of a timer "
              "stopped by SIGINT; a script cannot tell the key from the stop",
              "ZVTIMER.INI:7:6: warning: F5 errorlevel 143 is also the exit code of a timer "
              "stopped by SIGTERM; a script cannot tell the key from the stop",
              "ZVTIMER.INI:8:6: warning: F6 errorlevel 131 is also the exit code of a timer "
              "stopped by SIGQUIT; a script cannot tell the key from the stop",
              "ZVTIMER.INI:9:6: warning: F7 errorlevel 129 is also the exit code of a timer "
              "stopped by SIGHUP; a script cannot tell the key from the stop",
              "ZVTIMER.INI:10:6: warning: F8 errorlevel 137 is also the exit code of a timer "
              "stopped by SIGKILL; a script cannot tell the key from the stop"}},
        // A key is matched by its first characters, in either case, and the
        // last line for a key counts: said where a line is read as another
        // key or gives a key a value again.
        Case{"keys in either case are their own",
             "logging = N\nLOGDIRECTORY = none\nf1 = 150\n" + KeysWith({{1, "; F1"}}),
             {}},
        Case{"a key read as another by its first characters",
             "Logging = Y\nLogDirectory = none\n" + KeysWith({{10, "F100 = 200"}}) +
                 "F11 = 0\nLoggingOld = N\n",
             // Each message is one literal split over lines;
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
             {"ZVTIMER.INI:12:1: warning: key \"F100\" is read as F10 (a key is matched by its "
              "first characters)",
              "ZVTIMER.INI:13:1: warning: key \"F11\" is read as F1 (a key is matched by its first "
              "characters)",
              "ZVTIMER.INI:13:7: warning: F1 is given again; this value replaces that of line 3 "
              "(the last line for a key counts)",
              "ZVTIMER.INI:14:1: warning: key \"LoggingOld\" is read as Logging (a key is matched "
              "by its first characters)",
              "ZVTIMER.INI:14:14: warning: Logging is given again; this value replaces that of "
              "line 1 (the last line for a key counts)"}},
        Case{"a key given the same value again",
             std::string("Logging = N\nLogDirectory = none\n") + KEYS + "F2=0\nF1\nF3 = x\n",
             // a line without a value, or whose value is passed over, gives none
             {"ZVTIMER.INI:13:4: warning: F2 is given again; this value replaces that of line 4 "
              "(the last line for a key counts)",
              "ZVTIMER.INI:15:6: warning: F3 value \"x\" is not a number; it is read as 0 (no "
              "errorlevel)"}},
        Case{"a directory before the Logging line is none",
             std::string("LogDirectory = ab\nLogging = Y\n") + KEYS,
             {}},
        Case{
            "missing values", "LogDirectory = none\nF1 = 150\n",
            NoKeysAfterF1(
                {"ZVTIMER.INI: error: no Logging value (a Logging line with Y or N is required)"})},
        Case{"no LogDirectory line",
             std::string("Logging = N\n") + KEYS,
             {"ZVTIMER.INI: error: no LogDirectory value (a LogDirectory line is required; none "
              "for no directory)"}},
        Case{"a long line is one line",
             "Logging = N\nLogDirectory = none" + std::string(300, ' ') + "\n" + KEYS,
             {"ZVTIMER.INI:2: warning: line of 320 characters; only its first 254 count"}},
        Case{"function-key values that are not numbers",
             "Logging = N\nLogDirectory = none\n" +
                 KeysWith({{1, "F1 = 160x"},
                           {2, "F2 = \x1B]52;c;aGk=\x07"},
                           {3, "F3 = abc"},
                           {4, "F4 =  -0 "},
                           {5, "F5 ="}}) +
                 "F1 = ten\n",
             {"ZVTIMER.INI:3:6: warning: F1 value \"160x\" is not a number; it is read as 160",
              "ZVTIMER.INI:4:6: warning: F2 value \"^[]52;c;aGk=^G\" is not a number; it is read "
              "as 0 (no errorlevel)",
              "ZVTIMER.INI:5:6: warning: F3 value \"abc\" is not a number; it is read as 0 (no "
              "errorlevel)",
              "ZVTIMER.INI:13:6: warning: F1 value \"ten\" is not a number; the line is passed "
              "over and F1 stays 160"}},
        Case{"every rule at once, in line order",
             // the directory counts, as it follows a Logging line with Y
             "Logging = Yes\nLogDirectory = ab\nF1 = 5\nLogging = Maybe\n",
             NoKeysAfterF1(
                 {"ZVTIMER.INI:2:16: error: LogDirectory \"ab\" is shorter than 3 characters",
                  "ZVTIMER.INI:3:6: error: F1 errorlevel 5 is outside 100..250 (0 for no "
                  "errorlevel)",
                  "ZVTIMER.INI:4:11: warning: Logging is given again; this value replaces that of "
                  "line 1 (the last line for a key counts)",
                  "ZVTIMER.INI:4:11: error: Logging \"Maybe\" begins with neither Y nor N"})}),
    [](const ::testing::TestParamInfo<Case>& test) {
      // Test names may hold only letters, digits and underscores, so every other character of
      // `what` becomes '_'. The cast to unsigned char keeps isalnum defined for bytes above 127.
      std::string name;
      for (char c : std::string(test.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The settings come back as read, before validation, so a value written 0 shows as NOT_ASSIGNED
// rather than 0.
TEST(SettingsCheck, CountsTheKeyLinesAndHandsBackTheSettingsAsRead) {
  ScratchDir dir;
  // A comment line and a section line name no key, so they add no key line.
  WriteBytes(dir / "ZVTIMER.INI",
             std::string("; comment\n[x]\nLogging = Y\nLogDirectory = logs\n") + KEYS);
  SettingsCheck check = CheckSettingsFile(dir, SystemFileReader());
  EXPECT_TRUE(check.file.opened);
  // Logging, LogDirectory and the ten function keys: 12 lines, the other two not counted.
  EXPECT_EQ(check.file.lines, 12u);
  EXPECT_EQ(check.settings.F[0], 150);
  // F2 is written 0 in KEYS, and that is held as NOT_ASSIGNED.
  EXPECT_EQ(check.settings.F[1], NOT_ASSIGNED);
}

TEST(SettingsCheck, AFileThatCannotBeOpenedIsAnError) {
  ScratchDir dir;
  // Nothing is written to the scratch directory, so the open fails.
  SettingsCheck check = CheckSettingsFile(dir, SystemFileReader());
  EXPECT_FALSE(check.file.opened);
  // Exactly one finding: the failed open, with no line number, since no line was read.
  ASSERT_EQ(check.file.diagnostics.size(), 1u);
  EXPECT_EQ(FormatDiagnostic("ZVTIMER.INI", check.file.diagnostics[0]),
            "ZVTIMER.INI: error: cannot be opened: No such file or directory");
}

}  // namespace
}  // namespace zv
