#include "log/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/settings.h"
#include "support/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr char kFunctionKeys[] = "F1= 150\nF2= 0\nF3= 0\nF4= 0\nF5= 0\nF6= 0\nF7= 0\nF8= 0\nF9= 0\nF10= 0\n";

// A clock to set and a directory to run in; the log needs nothing else.
class LogFile : public ::testing::Test {
 protected:
  LogFile() { SetWallClock(&clock); }
  ~LogFile() override {
    CloseLog();
    SetWallClock(nullptr);
  }
  // Loads and validates a settings file with these Logging and LogDirectory
  // values.
  void UseSettings(const std::string& logging, const std::string& directory) {
    WriteBytes("ZVTIMER.INI", "Logging = " + logging + "\nLogDirectory = " + directory + "\n" + kFunctionKeys);
    LoadSettings();
    ValidateSettings();
  }
  // One run that logs `message` at the given time and ends.
  void Run(int hour, int minute, int second, const std::string& message) {
    ASSERT_EQ(OpenLog(), 0);
    DosDateTime today = clock.Local();
    clock.Set(today.year, today.month, today.day, hour, minute, second);
    WriteLogLine(message);
    CloseLog();
  }

  testing::ScratchDir dir;
  testing::FakeClock clock;
};

TEST_F(LogFile, TwoRunsAppendToTheFileByteForByte) {
  std::filesystem::create_directory("logs");
  UseSettings("Y", "logs");
  clock.Set(2026, 1, 5, 9, 7, 3);
  Run(9, 12, 0, " ** User abort ** ");
  clock.Set(2026, 11, 23, 17, 0, 59);
  ASSERT_EQ(OpenLog(), 0);
  clock.Set(2026, 11, 23, 17, 1, 0);
  WriteLogLine(" Error: Illegal value semaphore abort ");
  WriteLogLine(" ** Semaphore abort (errorlevel 3) ** ");
  CloseLog();
  EXPECT_EQ(ReadBytes("logs/ZVTIMER.LOG"),
            "** 5 Jan 2026 09:07:03\r\n"
            "09:12:00 ** User abort ** \r\n"
            "\r\n\r\n"
            "** 23 Nov 2026 17:00:59\r\n"
            "17:01:00 Error: Illegal value semaphore abort \r\n"
            "17:01:00 ** Semaphore abort (errorlevel 3) ** \r\n"
            "\r\n\r\n");
}

TEST_F(LogFile, DateLabelFromOneClockReading) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* label;
  };
  const Case cases[] = {
      {2026, 1, 5, 9, 7, 3, "5 Jan 2026 09:07:03"},
      {2026, 12, 31, 23, 59, 59, "31 Dec 2026 23:59:59"},
      {2027, 11, 10, 0, 0, 0, "10 Nov 2027 00:00:00"},
  };
  for (const Case& c : cases) {
    clock.Set(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(FormatLogDateLabel(), c.label);
  }
}

TEST_F(LogFile, MessagesAreWrittenLiterally) {
  UseSettings("yes", ".\\logs\\.");
  std::filesystem::create_directory("logs");
  clock.Set(2026, 3, 11, 6, 30, 0);
  Run(6, 30, 1, " %s %d 100% ");
  EXPECT_EQ(ReadBytes("logs/ZVTIMER.LOG"), "** 11 Mar 2026 06:30:00\r\n06:30:01 %s %d 100% \r\n\r\n\r\n");
}

TEST_F(LogFile, LoggingOffNeverTouchesTheFile) {
  std::filesystem::create_directory("logs");
  WriteBytes("logs/ZVTIMER.LOG", "old\r\n");
  UseSettings("N", "logs");
  EXPECT_EQ(OpenLog(), 0);
  WriteLogLine(" ** User abort ** ");
  CloseLog();
  EXPECT_EQ(ReadBytes("logs/ZVTIMER.LOG"), "old\r\n");
  std::filesystem::remove("logs/ZVTIMER.LOG");
  EXPECT_EQ(OpenLog(), 0);
  WriteLogLine(" ** User abort ** ");
  CloseLog();
  EXPECT_FALSE(Exists("logs/ZVTIMER.LOG"));
}

TEST_F(LogFile, NothingIsWrittenWhileTheLogIsNotOpen) {
  std::filesystem::create_directory("logs");
  UseSettings("Y", "logs");
  WriteLogLine(" Error: Unable to open ZVTIMER.LOG (log file) ");
  CloseLog();
  EXPECT_FALSE(Exists("logs/ZVTIMER.LOG"));
}

TEST_F(LogFile, WithoutALogDirectoryTheLogIsInTheWorkingDirectory) {
  // "none", and a LogDirectory line before the Logging line, which reads as
  // "none": both leave the log path empty.
  const char* files[] = {
      "Logging = Y\nLogDirectory = none\n",
      "LogDirectory = /var/log\nLogging = Y\n",
  };
  for (const char* head : files) {
    SCOPED_TRACE(head);
    WriteBytes("ZVTIMER.INI", std::string(head) + kFunctionKeys);
    LoadSettings();
    ValidateSettings();
    ASSERT_TRUE(CurrentSettings().LoggingOn);
    clock.Set(2026, 3, 11, 6, 30, 0);
    Run(6, 30, 1, " ** User abort ** ");
    EXPECT_EQ(ReadBytes("ZVTIMER.LOG"), "** 11 Mar 2026 06:30:00\r\n06:30:01 ** User abort ** \r\n\r\n\r\n");
    std::filesystem::remove("ZVTIMER.LOG");
  }
}

TEST_F(LogFile, OpenFailsWhereTheFileCannotBe) {
  // "X:" names a drive; a directory of that name must not stand in for it
  std::filesystem::create_directory("X:");
  std::filesystem::create_directory("X:/dir");
  UseSettings("Y", "X:\\dir");
  EXPECT_EQ(OpenLog(), 5);
  WriteLogLine(" ** User abort ** ");
  CloseLog();
  EXPECT_TRUE(std::filesystem::is_empty("X:/dir"));

  UseSettings("Y", "missing");
  EXPECT_EQ(OpenLog(), 5);
  WriteLogLine(" ** User abort ** ");
  CloseLog();
  EXPECT_FALSE(Exists("missing"));
}

TEST(LogFilePath, FollowsLogPathWithTheFileName) {
  EXPECT_EQ(LogFilePath("/var/log"), std::optional<std::string>("/var/log/ZVTIMER.LOG"));
  // a none value: the working directory, beside the timer's other files
  EXPECT_EQ(LogFilePath(""), std::optional<std::string>("ZVTIMER.LOG"));
  EXPECT_EQ(LogFilePath("/"), std::optional<std::string>("//ZVTIMER.LOG"));
  EXPECT_EQ(LogFilePath("X:/dir"), std::nullopt);
  EXPECT_EQ(LogFilePath("/:"), std::optional<std::string>("/:/ZVTIMER.LOG"));
  EXPECT_EQ(LogFilePath("/:dir"), std::optional<std::string>("/:dir/ZVTIMER.LOG"));
}

}  // namespace
}  // namespace zv
