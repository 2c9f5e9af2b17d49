#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dos/text_file.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

// The directory the rules take a relative LogDirectory against, for the
// cases that name none: any directory does, and the one the tests start in
// stays while they run.
const WorkDir& AnyDir() {
  static const WorkDir dir = [] {
    FileFailure failure;
    std::optional<WorkDir> opened = WorkDir::Open(".", "", &failure);
    if (!opened) throw std::runtime_error("cannot open \".\": " + failure.reason);
    return std::move(*opened);
  }();
  return dir;
}

constexpr const char* MISSING = " Error in ZVTIMER.INI (required value missing) ";
constexpr const char* LOGGING_WORD = " Error in ZVTIMER.INI (Logging not 'Y' of 'N') ";
constexpr const char* LOG_DIRECTORY = " Error in ZVTIMER.INI (illegal value LogDirectory) ";
constexpr const char* ERRORLEVEL = " Error in ZVTIMER.INI (Errorlevel not 100..250) ";

// Applies the lines of `text` one by one, each with its "\n", as the loader
// hands them on.
Settings Parse(const std::string& text) {
  Settings s;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    ApplySettingsLine(s, std::string_view(text).substr(start, end - start));
    start = end;
  }
  return s;
}

// Valid lines for the function keys, leaving out key `omit`.
std::string FunctionKeyLines(int omit = 0) {
  std::string text;
  for (int n = 1; n <= 10; ++n)
    if (n != omit) text += "F" + std::to_string(n) + "= " + std::to_string(100 + n) + "\n";
  return text;
}

// A complete, valid file without logging, leaving out function key `omit`.
std::string BaseFile(int omit = 0) {
  return "Logging = N\nLogDirectory = none\n" + FunctionKeyLines(omit);
}

std::string Message(const char* error) { return error ? error : "(valid)"; }

struct FunctionKeyCase {
  const char* lines;  // appended to a file that has no line for `key`
  int key;
  int16_t value;      // the key's entry after reading
  const char* error;  // the validation outcome
};

class SettingsFunctionKeyLines : public ::testing::TestWithParam<FunctionKeyCase> {};

TEST_P(SettingsFunctionKeyLines, GiveTheEntryAndTheValidationOutcome) {
  const FunctionKeyCase& c = GetParam();
  Settings s = Parse(BaseFile(c.key) + c.lines);
  EXPECT_EQ(s.F[c.key - 1], c.value);
  EXPECT_EQ(Message(SettingsError(AnyDir(), s)), Message(c.error));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFunctionKeyLines,
    ::testing::Values(FunctionKeyCase{"F1= 150\n", 1, 150, nullptr},
                      // one blank or tab after "=" is skipped; any other character is the
                      // value's first
                      FunctionKeyCase{"F1=150\n", 1, 150, nullptr},
                      FunctionKeyCase{"F1=100\n", 1, 100, nullptr},
                      FunctionKeyCase{"F1=\t120\n", 1, 120, nullptr},
                      FunctionKeyCase{"F1=  +130\n", 1, 130, nullptr},
                      FunctionKeyCase{"F1=99\n", 1, 99, ERRORLEVEL},
                      FunctionKeyCase{"F1 = 0\n", 1, NOT_ASSIGNED, nullptr},
                      FunctionKeyCase{"F1 = abc\n", 1, NOT_ASSIGNED, nullptr},
                      FunctionKeyCase{"F1\n", 1, NOT_ASSIGNED, nullptr},
                      FunctionKeyCase{"F1 =\n", 1, NOT_ASSIGNED, nullptr},
                      FunctionKeyCase{"F1 = 120\nF1 = abc\n", 1, 120, nullptr},
                      FunctionKeyCase{"F1 = 120\nF1 = 0\n", 1, NOT_ASSIGNED, nullptr},
                      FunctionKeyCase{"F1 = 120\nF1 = 130\n", 1, 130, nullptr},
                      FunctionKeyCase{"F1 =   +150\n", 1, 150, nullptr},
                      FunctionKeyCase{"F1 = 150abc\n", 1, 150, nullptr},
                      FunctionKeyCase{"F1 = 150", 1, 150, nullptr},  // last line without its end
                      FunctionKeyCase{"f3 = 120\n", 3, 120, nullptr},
                      FunctionKeyCase{"F11 = 120\n", 1, 120, nullptr},
                      FunctionKeyCase{"F10 = 130\n", 10, 130, nullptr},
                      FunctionKeyCase{"F10 = 130\n", 1, 0, MISSING},  // F10 is not F1
                      FunctionKeyCase{" F3 = 120\n", 3, 0, MISSING},
                      FunctionKeyCase{"F1 = 100\n", 1, 100, nullptr},
                      FunctionKeyCase{"F1 = 250\n", 1, 250, nullptr},
                      FunctionKeyCase{"F1 = 999\n", 1, NOT_ASSIGNED, nullptr},
                      FunctionKeyCase{"F1 = 99\n", 1, 99, ERRORLEVEL},
                      FunctionKeyCase{"F1 = 251\n", 1, 251, ERRORLEVEL},
                      FunctionKeyCase{"F1 = 998\n", 1, 998, ERRORLEVEL},
                      FunctionKeyCase{"F1 = -1\n", 1, -1, ERRORLEVEL},
                      FunctionKeyCase{"F10 = 251\n", 10, 251, ERRORLEVEL},
                      // 65636 would wrap round to 100 in 16 bits; a huge number must not
                      // pass for a valid errorlevel
                      FunctionKeyCase{"F1 = 65636\n", 1, INT16_MAX, ERRORLEVEL},
                      FunctionKeyCase{"F1 = -65436\n", 1, INT16_MIN, ERRORLEVEL},
                      FunctionKeyCase{"F1 = 99999999999999999999999999\n", 1, INT16_MAX,
                                      ERRORLEVEL}),
    [](const auto& test) { return testing::CaseName(test.index, test.param.lines); });

struct WordCase {
  const char* lines;  // followed by valid function-key lines
  const char* logging;
  const char* logDirectory;
  bool loggingOn;
  const char* error;
};

class SettingsLoggingLines : public ::testing::TestWithParam<WordCase> {};

TEST_P(SettingsLoggingLines, GiveTheWordsAndTheValidationOutcome) {
  const WordCase& c = GetParam();
  Settings s = Parse(c.lines + FunctionKeyLines());
  EXPECT_EQ(s.Logging, c.logging);
  EXPECT_EQ(s.LogDirectory, c.logDirectory);
  EXPECT_EQ(Message(SettingsError(AnyDir(), s)), Message(c.error));
  if (!c.error) {
    std::optional<LogSettings> log = SettingsLog(AnyDir(), s);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->LoggingOn, c.loggingOn);
    EXPECT_EQ(log->LogPath, "");  // every valid case here is a none value
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLoggingLines,
    ::testing::Values(
        WordCase{"Logging = Yes\nLogDirectory = none\n", "Yes", "none", true, nullptr},
        WordCase{"Logging = no\nLogDirectory = /var/log\n", "no", "none", false, nullptr},
        WordCase{"logging = y\nlogdirectory = NONE\n", "y", "NONE", true, nullptr},
        WordCase{"Logging = Y\nLogDirectory = Nonexistent\n", "Y", "Nonexistent", true, nullptr},
        WordCase{"LoggingX = Y\nLogDirectory = none\n", "Y", "none", true, nullptr},
        WordCase{"Logging = Yessir\nLogDirectory = none\n", "Yessir", "none", true, nullptr},
        WordCase{"Logging =   Y   trailing\nLogDirectory = none\n", "Y", "none", true, nullptr},
        // a LogDirectory line before the Logging line becomes "none"
        WordCase{"LogDirectory = /var/log\nLogging = Y\n", "Y", "none", true, nullptr},
        WordCase{"Logging = N\nLogDirectory\n", "N", "none", false, nullptr},
        WordCase{"Logging = Y\nLogDirectory = none dir\n", "Y", "none", true, nullptr},
        WordCase{"Logging = Y\nLogging = \nLogDirectory = none\n", "Y", "none", true, nullptr},
        WordCase{"Logging = Y\nLogging = N\nLogDirectory = /var/log\n", "N", "none", false,
                 nullptr},
        WordCase{"Logging = X\nLogDirectory = none\n", "X", "none", false, LOGGING_WORD},
        WordCase{"Logging = N\n", "N", "", false, MISSING},
        WordCase{"LogDirectory = none\n", "", "none", false, MISSING},
        WordCase{"Logging=Y\nLogDirectory = none\n", "Y", "none", true, nullptr},
        WordCase{"Logging=\tN\nLogDirectory=none\n", "N", "none", false, nullptr},
        WordCase{"Logging=\nLogDirectory = none\n", "", "none", false, MISSING},
        WordCase{"Logging = Y\nLogDirectory = \n", "Y", "", false, MISSING},
        WordCase{" Logging = Y\nLogDirectory = none\n", "", "none", false, MISSING},
        WordCase{"Logging = Y\nLogDirectory = C:\n", "Y", "C:", false, LOG_DIRECTORY},
        WordCase{"Logging = Y\nLogDirectory = ab\n", "Y", "ab", false, LOG_DIRECTORY},
        // relative on a drive, and this system has no drives
        WordCase{"Logging = Y\nLogDirectory = X:dir\n", "Y", "X:dir", false, LOG_DIRECTORY},
        WordCase{"[Timer]\n; Logging = Y\n\nColour = 7\nLogging = N\nLogDirectory = none\n", "N",
                 "none", false, nullptr}),
    [](const auto& test) { return testing::CaseName(test.index, test.param.lines); });

TEST(SettingsRules, EmptyFileMissesEveryValue) {
  Settings s = Parse("");
  EXPECT_EQ(Message(SettingsError(AnyDir(), s)), Message(MISSING));
}

TEST(SettingsRules, FirstFailingRuleDecides) {
  // every case breaks several rules; F1 is read last and replaces the base's
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"Logging = X\nLogDirectory = ab\n" + FunctionKeyLines(5) + "F1 = 50\n", MISSING},
      {"Logging = X\nLogDirectory = ab\n" + FunctionKeyLines() + "F1 = 50\n", LOGGING_WORD},
      {BaseFile() + "Logging = Y\nLogDirectory = ab\nF1 = 50\n", LOG_DIRECTORY},
      {BaseFile() + "Logging = Y\nLogDirectory = X:dir\nF1 = 50\n", LOG_DIRECTORY},
  };
  for (const Case& c : cases) {
    Settings s = Parse(c.text);
    EXPECT_EQ(Message(SettingsError(AnyDir(), s)), Message(c.error)) << c.text;
  }
}

TEST(SettingsRules, ValidationChangesNothingAndRefusedSettingsAskForNoLog) {
  const Settings s = Parse(BaseFile(1) + "F1 = 99\nLogging = y\nLogDirectory = logs\n");
  Settings checked = s;
  EXPECT_EQ(SettingsProblems(AnyDir(), checked).size(), 1u);
  EXPECT_EQ(Message(SettingsError(AnyDir(), checked)), Message(ERRORLEVEL));
  EXPECT_EQ(checked.Logging, s.Logging);
  EXPECT_EQ(checked.LogDirectory, s.LogDirectory);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(checked.F[n - 1], s.F[n - 1]);
  // Logging is on and the directory valid, but the settings are refused.
  EXPECT_EQ(SettingsLog(AnyDir(), checked), std::nullopt);
}

TEST(SettingsValue, FollowsTheFirstEqualsLessOneBlankOrTab) {
  struct Case {
    const char* line;
    std::optional<std::string_view> value;
  };
  const Case cases[] = {
      {"F1= 150\n", "150\n"},   {"F1=150\n", "150\n"},  {"F1=\t150", "150"},
      {"F1 =  150", " 150"},    {"F1 == 7=8", "= 7=8"}, {"F1=x", "x"},
      {"F1= \n", "\n"},         {"F1= ", std::nullopt}, {"F1=", std::nullopt},
      {"F1 150", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsValue(c.line), c.value) << c.line;
}

TEST(SettingsValue, AnAbsoluteDirectoryWrittenWithoutBlanksStaysAbsolute) {
  Settings s = Parse("Logging=Y\nLogDirectory=/var/log\n" + FunctionKeyLines());
  EXPECT_EQ(Message(SettingsError(AnyDir(), s)), Message(nullptr));
  EXPECT_EQ(SettingsLog(AnyDir(), s).value_or(LogSettings{}).LogPath, "/var/log");
}

TEST(SettingsKeys, OrderAndLength) {
  struct Case {
    const char* line;
    SettingsKey key;
    int functionKey;
  };
  const Case cases[] = {
      {"Logging", SettingsKey::Logging, 0},  {"LOGDIRECTORY=x", SettingsKey::LogDirectory, 0},
      {"LogDir = x", SettingsKey::None, 0},  {"Log = Y", SettingsKey::None, 0},
      {"F10", SettingsKey::FunctionKey, 10}, {"f100", SettingsKey::FunctionKey, 10},
      {"F1", SettingsKey::FunctionKey, 1},   {"F19", SettingsKey::FunctionKey, 1},
      {"F9=", SettingsKey::FunctionKey, 9},  {"F0 = 1", SettingsKey::None, 0},
      {"F", SettingsKey::None, 0},           {"", SettingsKey::None, 0},
      {"\tF1 = 150", SettingsKey::None, 0},
  };
  for (const Case& c : cases) {
    SettingsKeyMatch m = MatchSettingsKey(c.line);
    EXPECT_EQ(m.key, c.key) << c.line;
    EXPECT_EQ(m.functionKey, c.functionKey) << c.line;
  }
}

struct PathCase {
  const char* directory;
  // "" with error; a leading "./" stands for the working directory, "../"
  // for the directory above it
  const char* logPath;
  bool valid;
  // LogPathFromDir where it is not logPath: a relative directory, kept
  // relative to be taken from the working directory itself.
  const char* fromDir = nullptr;
};

class SettingsLogPath : public ::testing::TestWithParam<PathCase> {
 protected:
  testing::ScratchDir dir;
};

TEST_P(SettingsLogPath, IsTheFullPathOfTheDirectory) {
  const PathCase& c = GetParam();
  Settings s =
      Parse("Logging = Y\nLogDirectory = " + std::string(c.directory) + "\n" + FunctionKeyLines());
  if (!c.valid) {
    EXPECT_EQ(Message(SettingsError(dir, s)), Message(LOG_DIRECTORY));
    return;
  }
  std::string expected = c.logPath;
  const std::filesystem::path full = std::filesystem::canonical(dir.path());
  if (expected.rfind("./", 0) == 0) expected = full.string() + expected.substr(1);
  if (expected.rfind("../", 0) == 0) expected = full.parent_path().string() + expected.substr(2);
  EXPECT_EQ(Message(SettingsError(dir, s)), Message(nullptr));
  const LogSettings log = SettingsLog(dir, s).value_or(LogSettings{});
  EXPECT_EQ(log.LogPath, expected);
  EXPECT_EQ(log.LogPathFromDir, c.fromDir ? c.fromDir : expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLogPath,
    ::testing::Values(
        PathCase{"/var/log", "/var/log", true},
        PathCase{"\\var\\log\\", "/var/log", true},      // a DOS settings file
        PathCase{"/no/such/dir", "/no/such/dir", true},  // need not exist
        PathCase{"logs", "./logs", true, "logs"}, PathCase{"./a/../logs", "./logs", true, "logs"},
        PathCase{"a\\b\\..\\.\\c\\", "./a/c", true, "a/c"},
        PathCase{"../up/./x", "../up/x", true, "../up/x"}, PathCase{"/a/./b/../c", "/a/c", true},
        // a drive passes, and the log file cannot be opened there
        PathCase{"X:\\dir", "X:/dir", true}, PathCase{"x:/a/./b", "x:/a/b", true},
        PathCase{"X:\\", "X:/", true}, PathCase{"X:\\..", "", false}, PathCase{"/..", "", false},
        PathCase{"/a/../..", "", false},
        // 79 characters and the terminator fit, 80 do not
        PathCase{"/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                 "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                 true},
        PathCase{"/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                 "", false},
        PathCase{"X:/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                 "", false},
        // kept whole: cut to 100 characters this word would name /a
        PathCase{
            "/a/././././././././././././././././././././././././././././././././././././././././"
            "././././././././././././././././././././logs",
            "/a/logs", true}),
    [](const auto& test) { return testing::CaseName(test.index, test.param.directory); });

class SettingsFile : public testing::FakeWorld {
 protected:
  std::optional<Settings> Read(const FileReader& reader = SystemFileReader()) {
    return ReadSettingsFile(dir, reader, &failure);
  }
  FileFailure failure;
};

TEST_F(SettingsFile, ReadsCrLfLinesAndLongLinesAsOneLine) {
  // A line longer than 255 characters is one line, classified by its start:
  // no tail of it is read as a line of its own.
  std::string text = "Logging = Y\r\nLogDirectory = logs\r\n";
  for (int n = 1; n <= 10; ++n) text += "F" + std::to_string(n) + "= 150\r\n";
  text += std::string(255, 'x') + "F2= 130\r\n";
  text += ";" + std::string(254, '-') + "F3= 140\r\n";    // a comment to its end
  text += "F4= 160" + std::string(300, ' ') + "\r\n";     // a key line keeps its start
  text += "F5= 170" + std::string(300, ' ') + "F5= 180";  // the last line, without its end
  testing::WriteBytes(dir / "ZVTIMER.INI", text);
  std::optional<Settings> read = Read();
  ASSERT_TRUE(read);
  Settings s = *read;
  EXPECT_EQ(SettingsError(dir, s), nullptr);
  EXPECT_EQ(FunctionKeyErrorlevel(s, 2), 150);
  EXPECT_EQ(FunctionKeyErrorlevel(s, 3), 150);
  EXPECT_EQ(FunctionKeyErrorlevel(s, 4), 160);
  EXPECT_EQ(FunctionKeyErrorlevel(s, 5), 170);
  EXPECT_EQ(FunctionKeyErrorlevel(s, 10), 150);
  EXPECT_EQ(FunctionKeyErrorlevel(s, 0), NOT_ASSIGNED);
  EXPECT_EQ(FunctionKeyErrorlevel(s, 11), NOT_ASSIGNED);
  EXPECT_EQ(s.Logging, "Y");
  const std::optional<LogSettings> log = SettingsLog(dir, s);
  ASSERT_TRUE(log);
  EXPECT_TRUE(log->LoggingOn);
  EXPECT_EQ(log->LogPath, std::filesystem::canonical(dir.path()).string() + "/logs");
  // The same bytes in memory read the same.
  Settings inMemory = ReadSettings(*TextFile::FromBytes(text));
  EXPECT_EQ(SettingsError(dir, inMemory), nullptr);
  EXPECT_EQ(SettingsLog(dir, inMemory).value_or(LogSettings{}).LogPath, log->LogPath);
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(FunctionKeyErrorlevel(inMemory, n), FunctionKeyErrorlevel(s, n));
}

// What the checks compare an event's errorlevel with: the keys that end a
// wait, not those written 0 (no errorlevel) or missing.
TEST(SettingsFunctionKeys, OnlyAssignedKeysHaveALevel) {
  Settings s = ReadSettings(*TextFile::FromBytes("F1 = 150\nF2 = 0\nF10 = 250\n"));
  FunctionKeyLevels expected;
  expected[0] = 150;
  expected[9] = 250;
  EXPECT_EQ(AssignedFunctionKeys(s), expected);
}

TEST_F(SettingsFile, EachReadingStartsFromEmptySettings) {
  testing::WriteBytes(dir / "ZVTIMER.INI", BaseFile() + "F1 = 200\n");
  std::optional<Settings> first = Read();
  ASSERT_TRUE(first);
  EXPECT_EQ(SettingsError(dir, *first), nullptr);
  testing::WriteBytes(dir / "ZVTIMER.INI", "Logging = N\n");
  std::optional<Settings> second = Read();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->LogDirectory, "");
  EXPECT_EQ(second->F[0], 0);
  EXPECT_STREQ(SettingsError(dir, *second), MISSING);
}

TEST_F(SettingsFile, FailuresAreReportedNotActedOn) {
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_EQ(failure.path, "ZVTIMER.INI");
  EXPECT_EQ(failure.reason, std::strerror(ENOENT));

  // A read that fails after the first line gives no settings, not the
  // first line's.
  testing::WriteBytes(dir / "ZVTIMER.INI", BaseFile());
  failure = {};
  EXPECT_EQ(Read(testing::ReadFault("ZVTIMER.INI", 10)), std::nullopt);
  EXPECT_EQ(failure.path, "ZVTIMER.INI");
  EXPECT_EQ(failure.reason, std::strerror(EIO));

  testing::WriteBytes(dir / "ZVTIMER.INI",
                      "Logging = Y\nLogDirectory = logs\n" + FunctionKeyLines() + "F4 = 251\n");
  std::filesystem::create_directory(dir / "logs");
  std::optional<Settings> read = Read();
  ASSERT_TRUE(read);
  EXPECT_STREQ(SettingsError(dir, *read), ERRORLEVEL);
  // Nothing was shown or logged: that is the driver's part.
  EXPECT_TRUE(backend.notices.empty());
  EXPECT_FALSE(testing::Exists(dir / "logs/ZVTIMER.LOG"));
}

TEST(SettingsLogPath, NoneLeavesTheLogPathEmpty) {
  // "none", and a LogDirectory line before the Logging line, which reads as
  // "none": both leave the log path empty, which puts the log in the working
  // directory.
  for (const char* head :
       {"Logging = Y\nLogDirectory = none\n", "LogDirectory = /var/log\nLogging = Y\n"}) {
    Settings s = Parse(head + FunctionKeyLines());
    const std::optional<LogSettings> log = SettingsLog(AnyDir(), s);
    ASSERT_TRUE(log) << head;
    EXPECT_TRUE(log->LoggingOn) << head;
    EXPECT_EQ(log->LogPath, "") << head;
  }
}

}  // namespace
}  // namespace zv
