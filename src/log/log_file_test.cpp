/*
 * Checks RunLog and LogFilePath against the exact bytes left on disk. Each test gets a fixture
 * with a scratch directory and a settable fake clock, opens a log, writes entries, closes it and
 * reads the whole file back. The expected bytes end every line in "\r\n" although RunLog writes
 * "\n". They also show the header stamped at Open, each entry stamped at WriteLine and two empty
 * lines at Close. Other tests cover literal messages, control characters shown instead of passed
 * through, a log never opened writing nothing, and the path forms LogFilePath takes or refuses.
 */
#include "log/log_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::WriteBytes;

// A clock to set and a directory to run in; the log needs nothing else.
struct LogFile : ::testing::Test {
  // The full path of a directory of the scratch directory, as the settings
  // give it.
  std::string Dir(const std::string& name) const { return (dir.path() / name).string(); }
  // One run that logs `message` at the given time and ends.
  void Run(const std::string& logPath, int hour, int minute, int second,
           const std::string& message) {
    // The header takes the clock's time at Open. Only after that is the clock moved, on the same
    // date, so the entry's stamp can differ from the header's: for example, a header at 09:07:03
    // and an entry at 09:12:00.
    RunLog log(clock);
    // ASSERT_TRUE in this void helper ends only Run; the calling test goes on and then fails on
    // the file's contents.
    ASSERT_TRUE(log.Open(dir, logPath, &failure));
    // Today's date is kept so that only the time of day changes.
    DosDateTime today = clock.Local();
    clock.Set(today.year, today.month, today.day, hour, minute, second);
    log.WriteLine(message);
    log.Close();
  }

  testing::ScratchDir dir;
  testing::FakeClock clock;
  // Shared by every Open in a test, so it holds whatever the last failing Open reported.
  FileFailure failure;
};

// Two separate RunLog objects on one directory: the second run's header must come after the first
// run's two closing empty lines, not replace them.
TEST_F(LogFile, TwoRunsAppendToTheFileByteForByte) {
  std::filesystem::create_directory(dir / "logs");
  clock.Set(2026, 1, 5, 9, 7, 3);
  Run(Dir("logs"), 9, 12, 0, " ** User abort ** ");
  clock.Set(2026, 11, 23, 17, 0, 59);
  RunLog log(clock);
  ASSERT_TRUE(log.Open(dir, Dir("logs"), &failure));
  EXPECT_TRUE(log.IsOpen());
  // Both entries read 17:01:00 because the clock does not move between them.
  clock.Set(2026, 11, 23, 17, 1, 0);
  log.WriteLine(" Error: Illegal value semaphore abort ");
  log.WriteLine(" ** Semaphore abort (errorlevel 3) ** ");
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(ReadBytes(dir / "logs/ZVTIMER.LOG"),
            "** 5 Jan 2026 09:07:03\r\n"
            "09:12:00 ** User abort ** \r\n"
            "\r\n\r\n"
            "** 23 Nov 2026 17:00:59\r\n"
            "17:01:00 Error: Illegal value semaphore abort \r\n"
            "17:01:00 ** Semaphore abort (errorlevel 3) ** \r\n"
            "\r\n\r\n");
}

// The first log opens and flushes its header, then a whole second run appends in between. The
// waiting log's entry and end therefore land after that run. Both headers read 08:00:00 because
// the clock had not moved.
TEST_F(LogFile, AnotherRunAppendingMeanwhileComesAfterWhatThisRunWrote) {
  clock.Set(2026, 3, 2, 8, 0, 0);
  RunLog waiting(clock);
  ASSERT_TRUE(waiting.Open(dir, "", &failure));
  Run("", 8, 0, 1, " Error: Another timer is waiting in this directory ");
  clock.Set(2026, 3, 2, 8, 5, 0);
  waiting.WriteLine(" ** User abort ** ");
  waiting.Close();
  EXPECT_EQ(ReadBytes(dir / "ZVTIMER.LOG"),
            "** 2 Mar 2026 08:00:00\r\n"
            "** 2 Mar 2026 08:00:00\r\n"
            "08:00:01 Error: Another timer is waiting in this directory \r\n"
            "\r\n\r\n"
            "08:05:00 ** User abort ** \r\n"
            "\r\n\r\n");
}

// The day has no leading zero, the month is abbreviated and the time is zero-padded; midnight
// shows as 00:00:00.
TEST_F(LogFile, DateLabel) {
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
    EXPECT_EQ(FormatLogDateLabel(clock.Local()), c.label);
  }
}

// Passed as a format, "%s" and "%d" would read arguments that do not exist; the expected line
// keeps them unchanged.
TEST_F(LogFile, MessagesAreWrittenLiterally) {
  std::filesystem::create_directory(dir / "logs");
  clock.Set(2026, 3, 11, 6, 30, 0);
  Run(Dir("logs"), 6, 30, 1, " %s %d 100% ");
  EXPECT_EQ(ReadBytes(dir / "logs/ZVTIMER.LOG"),
            "** 11 Mar 2026 06:30:00\r\n06:30:01 %s %d 100% \r\n\r\n\r\n");
}

TEST_F(LogFile, ANameInAMessageCanNeitherEndTheLineNorReachATerminalRaw) {
  // An abort semaphore's name with a line end would forge an entry.
  std::filesystem::create_directory(dir / "logs");
  clock.Set(2026, 3, 11, 6, 30, 0);
  Run(Dir("logs"), 6, 30, 1,
      " Error: Unable to delete ZVABORT.\n07:00:00 ** Event abort (errorlevel 120) ** "
      "\x1B]52;c;aGk=\x07\xC2\x9B ");
  EXPECT_EQ(ReadBytes(dir / "logs/ZVTIMER.LOG"),
            "** 11 Mar 2026 06:30:00\r\n"
            "06:30:01 Error: Unable to delete ZVABORT.^J07:00:00 ** Event abort (errorlevel 120) "
            "** ^[]52;c;aGk=^G\\u009B \r\n\r\n\r\n");
}

// Without Open, WriteLine and Close return at once, and no file is created.
TEST_F(LogFile, NothingIsWrittenWhileTheLogIsNotOpen) {
  std::filesystem::create_directory(dir / "logs");
  RunLog log(clock);
  log.WriteLine(" Error: Unable to open ZVTIMER.LOG (log file) ");
  log.Close();
  EXPECT_FALSE(Exists(dir / "logs/ZVTIMER.LOG"));
}

TEST_F(LogFile, WithoutALogDirectoryTheLogIsInTheWorkingDirectory) {
  // An empty log path: what the settings give for a none value (see the
  // settings tests).
  clock.Set(2026, 3, 11, 6, 30, 0);
  // An empty path puts ZVTIMER.LOG directly in the fixture's working directory.
  Run("", 6, 30, 1, " ** User abort ** ");
  EXPECT_EQ(ReadBytes(dir / "ZVTIMER.LOG"),
            "** 11 Mar 2026 06:30:00\r\n06:30:01 ** User abort ** \r\n\r\n\r\n");
}

TEST_F(LogFile, OpenFailsWhereTheFileCannotBe) {
  // "X:" names a drive; a directory of that name must not stand in for it
  std::filesystem::create_directory(dir / "X:");
  std::filesystem::create_directory(dir / "X:/dir");
  // (the settings keep "X:\dir" as "X:/dir")
  RunLog drive(clock);
  // LogFilePath refuses "X:/dir" before any file is touched, even though a real directory of that
  // name exists here. The empty directory afterwards shows that nothing was written.
  EXPECT_FALSE(drive.Open(dir, "X:/dir", &failure));
  drive.WriteLine(" ** User abort ** ");
  drive.Close();
  EXPECT_TRUE(std::filesystem::is_empty(dir / "X:/dir"));

  RunLog missing(clock);
  // A missing directory fails inside TextFile::Open. The failure names the full file path and
  // strerror(ENOENT), and Open does not create the directory.
  EXPECT_FALSE(missing.Open(dir, Dir("missing"), &failure));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(failure.path, Dir("missing") + "/ZVTIMER.LOG");
  EXPECT_EQ(failure.reason, std::strerror(ENOENT));
  missing.WriteLine(" ** User abort ** ");
  missing.Close();
  EXPECT_FALSE(Exists(dir / "missing"));
}

// The path is joined as given: "/" yields "//ZVTIMER.LOG". A colon is refused only in the drive
// form "X:/dir"; after a leading slash it stays part of the name.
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
