/*
 * Tests the check, list and status commands end to end on the scratch working directory of the
 * FakeWorld fixture: each test writes ZVTIMER.INI, ZVTIMER.CFG and sometimes working or lock
 * files, runs a command, and compares its exact standard output, standard error and exit code. The
 * check tests also start a real TimerRun on the same files through RunAccepts, so a check's
 * verdict can be held against what a run does, and they snapshot the directory's names to show the
 * commands write nothing. The list and status fixtures put the clock at 2026-03-11 05:50 in
 * Europe/Berlin, which fixes every date, weekday and time left in the expected text. Status tests
 * set up a waiting timer by holding a DirectoryLock or a lock of their own, and by writing lock
 * records and NEXTEVEN.DAT by hand. The exit codes seen here are 0, 1 for a refusal or a failed
 * check, and 3 for no waiting timer.
 */
#include "run/commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/directory_watch.h"
#include "platform/processes.h"
#include "run/driver.h"
#include "run/first_run.h"
#include "schedule/event_preview.h"
#include "semaphore/semaphores.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::FakeWorld;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr const char* SETTINGS = testing::VALID_SETTINGS;
// One event every day at 06:30 with errorlevel 120, not forced: day mask, HH:MM time, errorlevel,
// forced flag and subject, each after a single space, which is what the column numbers in findings
// count on.
constexpr char SCHEDULE[] = "******* 06:30 120 N Daily backup\n";
// The end of a check's report on a directory without more to say: the
// fake world's zone, and the directory's summary.
const std::string ZONE_NOTE = "TZ: note: local time is taken in \"EST5EDT\", which TZ names\n";
// With no shown name the directory is called ".", and in the fake world its only finding is the TZ
// note, so a quiet directory ends its report with these two lines and counts 1 note.
const std::string QUIET_DIRECTORY = ZONE_NOTE + ".: the directory, 0 errors, 0 warnings, 1 note\n";

// The check's fixture: a way to ask a real start-up whether it accepts the same files, and a
// listing of the directory's names to show that a command made, removed or renamed nothing.
class CheckCommand : public FakeWorld {
 protected:
  // Whether a run of the timer on the files as they are gets past its
  // start-up; the working files are removed afterwards.
  bool RunAccepts() {
    // The run takes the fixture's clock, console and waits and the same directory, so it reads
    // exactly the files the check just read; StartUp returns no ending when the run gets past its
    // start-up.
    TimerRun run{RunEnv{clock, waits, console, dir, wallWait}};
    const MaybeEnding ending = StartUp(run);
    // A start-up that refuses its files must end with errorlevel 1, whatever file failed.
    if (ending) {
      EXPECT_EQ(ending->errorlevel, 1);
    }
    // The verdict is taken first. The working files and lock record the run left are then removed,
    // since a later check in the same test would report them and a later start could find the
    // directory taken by this run.
    const bool accepted = !ending;
    // Its lock record too, which names this process, alive.
    for (const char* f :
         {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT", "LASTEVEN.DAT", "ZVTIMER.LCK"})
      std::filesystem::remove(dir / f);
    return accepted;
  }
  // Names only, sorted so that two snapshots compare equal whatever order the directory yields;
  // contents and times are not compared, so this catches files made, removed or renamed, not files
  // rewritten.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "."))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CheckCommand, ReportsBothFilesWritesNothingAndSaysWhetherARunWouldStart) {
  WriteBytes(dir / "ZVTIMER.INI", std::string(SETTINGS) + "F2=99\n");
  WriteBytes(dir / "ZVTIMER.CFG",
             "; weekly\n******* 06:30 120 Yes Daily backup\n******* 7:30 1 N late\n");
  std::vector<std::string> before = Files();
  CommandOutput out = RunCheckCommand(dir);
  EXPECT_EQ(
      out.out,
      "ZVTIMER.INI:13:4: warning: F2 is given again; this value replaces that of line 4 (the "
      "last line for a key counts)\n"
      "ZVTIMER.INI:13:4: error: F2 errorlevel 99 is outside 100..250 (0 for no errorlevel)\n"
      "ZVTIMER.INI: 13 settings lines, 1 error, 1 warning\n"
      "ZVTIMER.CFG:2:19: warning: forced flag \"Yes\" is not Y or N; it is read as Y (forced), "
      "and the subject starts at column 23: \"Daily backup\"\n"
      "ZVTIMER.CFG:3:9: error: time \"7:30\" is not HH:MM\n"
      "ZVTIMER.CFG: 2 event lines, 1 error, 1 warning\n" +
          QUIET_DIRECTORY);
  // One error in either file is enough for exit 1; the warnings alone would not fail a check
  // without strict.
  EXPECT_EQ(out.exitCode, 1);
  // The check only reads: the names in the directory are exactly those written before it ran.
  EXPECT_EQ(Files(), before);

  WriteBytes(dir / "ZVTIMER.INI", SETTINGS);
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  // The shown name prefixes each file of the directory and replaces "." in the directory's
  // summary, while the TZ note keeps its own name, as it names no file there; a file with no
  // findings gives only its summary line.
  out = RunCheckCommand(dir.ShownAs("/srv/timer"));
  EXPECT_EQ(out.out,
            "/srv/timer/ZVTIMER.INI: 12 settings lines, 0 errors, 0 warnings\n"
            "/srv/timer/ZVTIMER.CFG: 1 event line, 0 errors, 0 warnings\n" +
                ZONE_NOTE + "/srv/timer: the directory, 0 errors, 0 warnings, 1 note\n");
  EXPECT_EQ(out.exitCode, 0);
}

// Windows Notepad saves a UTF-8 byte-order mark in front of the first line
// and CR LF line ends.
TEST_F(CheckCommand, InJsonAFindingOrASummaryALineStreamedAsInWords) {
  WriteBytes(dir / "ZVTIMER.INI", std::string(SETTINGS) + "F2=99\n");
  WriteBytes(dir / "ZVTIMER.CFG",
             "; weekly\n******* 06:30 120 Yes Daily backup\n******* 7:30 1 N late\n");
  std::string streamed;
  // Pass hands on and clears what is gathered after the settings report and after each schedule
  // finding, so the returned out holds only what follows the last hand-off: the schedule's summary
  // and the directory's lines.
  const CommandOutput out = RunCheckCommand(
      dir.ShownAs("d\x1B[2J"), false, [&](std::string_view piece) { streamed += piece; },
      SystemFileReader(), OutputForm::Json);
  EXPECT_EQ(out.exitCode, 1);
  // Handed on as it goes; the summaries at the end come back with the result.
  streamed += out.out;
  EXPECT_EQ(
      streamed,
      "{\"type\":\"finding\",\"file\":\"d\\u001b[2J/ZVTIMER.INI\",\"line\":13,\"column\":4,"
      "\"severity\":\"warning\",\"message\":\"F2 is given again; this value replaces that of "
      "line 4 (the last line for a key counts)\"}\n"
      "{\"type\":\"finding\",\"file\":\"d\\u001b[2J/ZVTIMER.INI\",\"line\":13,\"column\":4,"
      "\"severity\":\"error\",\"message\":\"F2 errorlevel 99 is outside 100..250 (0 for no "
      "errorlevel)\"}\n"
      "{\"type\":\"file\",\"file\":\"d\\u001b[2J/ZVTIMER.INI\",\"lines\":13,\"errors\":1,"
      "\"warnings\":1,\"notes\":0}\n"
      "{\"type\":\"finding\",\"file\":\"d\\u001b[2J/ZVTIMER.CFG\",\"line\":2,\"column\":19,"
      "\"severity\":\"warning\",\"message\":\"forced flag \\\"Yes\\\" is not Y or N; it is read "
      "as Y (forced), and the subject starts at column 23: \\\"Daily backup\\\"\"}\n"
      "{\"type\":\"finding\",\"file\":\"d\\u001b[2J/ZVTIMER.CFG\",\"line\":3,\"column\":9,"
      "\"severity\":\"error\",\"message\":\"time \\\"7:30\\\" is not HH:MM\"}\n"
      "{\"type\":\"file\",\"file\":\"d\\u001b[2J/ZVTIMER.CFG\",\"lines\":2,\"errors\":1,"
      "\"warnings\":1,\"notes\":0}\n"
      "{\"type\":\"finding\",\"file\":\"TZ\",\"severity\":\"note\",\"message\":\"local time "
      "is taken in \\\"EST5EDT\\\", which TZ names\"}\n"
      "{\"type\":\"directory\",\"directory\":\"d\\u001b[2J\",\"errors\":0,\"warnings\":0,"
      "\"notes\":1}\n");
  // Unstreamed, the same; --strict as in words.
  EXPECT_EQ(
      RunCheckCommand(dir.ShownAs("d\x1B[2J"), false, {}, SystemFileReader(), OutputForm::Json).out,
      streamed);
  // A schedule whose only finding is the "Yes" warning: JSON changes the answer's form, not its
  // exit code, which fails only under strict.
  WriteBytes(dir / "ZVTIMER.INI", SETTINGS);
  WriteBytes(dir / "ZVTIMER.CFG", "******* 06:30 120 Yes Daily backup\n");
  EXPECT_EQ(RunCheckCommand(dir, false, {}, SystemFileReader(), OutputForm::Json).exitCode, 0);
  EXPECT_EQ(RunCheckCommand(dir, true, {}, SystemFileReader(), OutputForm::Json).exitCode, 1);
}

// Files as Notepad saves them must give the same report, the same start and the same list as plain
// files.
TEST_F(CheckCommand, FilesSavedWithAByteOrderMarkAndCrLfAreTakenAsWritten) {
  auto windowsText = [](const std::string& text) {
    // The UTF-8 byte-order mark goes in front of the first line only.
    std::string out = "\xEF\xBB\xBF";
    // Every LF becomes CR LF, so each line, the last included, ends in CR LF.
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  WriteBytes(dir / "ZVTIMER.INI", windowsText(SETTINGS));
  WriteBytes(dir / "ZVTIMER.CFG", windowsText(SCHEDULE));
  CommandOutput out = RunCheckCommand(dir);
  EXPECT_EQ(out.out,
            "ZVTIMER.INI: 12 settings lines, 0 errors, 0 warnings\n"
            "ZVTIMER.CFG: 1 event line, 0 errors, 0 warnings\n" +
                QUIET_DIRECTORY);
  EXPECT_EQ(out.exitCode, 0);
  // The run takes them too, so the check's verdict and the run's agree on such files.
  EXPECT_TRUE(RunAccepts());
  out = RunListCommand(dir, clock, 1);
  EXPECT_EQ(out.err, "");
  // The subject comes right before the newline, so no CR was kept at its end.
  EXPECT_NE(out.out.find("  exit 120          Daily backup\n"), std::string::npos) << out.out;
}

// A waiting timer watches its directory for new names and looks at it
// whenever it changes: a check creates nothing and changes nothing there.
TEST_F(CheckCommand, LooksAtADirectoryWhereATimerWaitsWithoutWakingIt) {
  WriteBytes(dir / "ZVTIMER.INI", SETTINGS);
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  // A real start-up leaves a timer waiting in the directory; its lock and working files stay in
  // place for the rest of the test.
  TimerRun waiting{RunEnv{clock, waits, console, dir, wallWait}};
  ASSERT_FALSE(StartUp(waiting));
  // The watch covers the directory itself. The first Collect takes in what was already pending
  // from the start-up's own writes, so that a later Collect reports only what happens after it.
  DirectoryWatch watch(dir, {""});
  ASSERT_TRUE(watch.Watching());
  watch.Collect();
  // A directory's modification time changes whenever a name is added to it or removed from it, so
  // an equal time afterwards shows the check made no name, not even briefly.
  const std::optional<int64_t> before = DirectoryModified(dir);
  ASSERT_TRUE(before);
  const std::vector<std::string> files = Files();

  // Strict, and still exit 0: the waiting timer is reported as a note, and notes never fail a
  // check.
  const CommandOutput out = RunCheckCommand(dir, true);
  EXPECT_EQ(out.exitCode, 0) << out.out;
  // The timer is named: a run started now would be refused.
  EXPECT_NE(out.out.find("ZVTIMER.LCK: note: a timer is waiting here: process " +
                         std::to_string(OwnProcessId()) +
                         ", since 2026-03-11 05:50:00, for 2026-03-11 Wed 06:30  exit 120          "
                         "Daily backup; a run started now is refused until it ends\n"),
            std::string::npos)
      << out.out;
  // Four signs that nothing was touched: no new name reached the watch, the directory's time is
  // unchanged, the same names are there, and the timer still holds its lock.
  EXPECT_FALSE(watch.Collect().named);
  EXPECT_EQ(DirectoryModified(dir), before);
  EXPECT_EQ(Files(), files);
  EXPECT_EQ(waiting.lock.Keep(dir, /*always=*/false), LockResult::Locked);
  // The watch would have seen a file made.
  WriteBytes(dir / "made", "");
  EXPECT_TRUE(watch.Collect().named);
}

// A timer that did not end cleanly (killed, its machine switched off)
// leaves its working files: nothing is wrong with the files, and the next
// start replaces them. A wait semaphore left so would tell other programs
// that a timer waits.
TEST_F(CheckCommand, WorkingFilesLeftWithoutATimerAreNotedAndFailNothing) {
  WriteBytes(dir / "ZVTIMER.INI", SETTINGS);
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  // Both files hold what a timer writes, but no lock is held, so they are leftovers and not a
  // waiting timer's files.
  WriteBytes(dir / "ZVWAIT.SEM", "");
  WriteBytes(dir / "EVENTS.TMP", "1773222600 120 N Daily backup\r\n");
  // Strict, and still exit 0: the leftovers are notes.
  const CommandOutput out = RunCheckCommand(dir, true);
  EXPECT_EQ(out.exitCode, 0);
  // Counted from the schedule's summary on: the two leftover notes and the TZ note make the
  // directory's 3 notes, with no error or warning.
  EXPECT_EQ(out.out.substr(out.out.find("ZVTIMER.CFG: 1 event line")),
            "ZVTIMER.CFG: 1 event line, 0 errors, 0 warnings\n"
            "ZVWAIT.SEM: note: left by a timer that did not end cleanly; the next start replaces "
            "it\n"
            "EVENTS.TMP: note: left by a timer that did not end cleanly; the next start replaces "
            "it\n" +
                ZONE_NOTE + ".: the directory, 0 errors, 0 warnings, 3 notes\n");
  // Status names the same two leftovers in its own words, and says nothing of a lock file, as none
  // was written.
  EXPECT_EQ(RunStatusCommand(dir, clock).out,
            "no timer is waiting\n"
            "ZVWAIT.SEM is left by a timer that did not end cleanly; the next start replaces it\n"
            "EVENTS.TMP is left by a timer that did not end cleanly; the next start replaces it\n");
}

TEST_F(CheckCommand, StrictFailsOnWarningsToo) {
  WriteBytes(dir / "ZVTIMER.INI", SETTINGS);
  WriteBytes(dir / "ZVTIMER.CFG", "******* 06:30 120 Yes Daily backup\n");
  // "Yes" is read as Y with a warning, so the schedule passes without strict and fails with it;
  // the plain schedule passes either way.
  EXPECT_EQ(RunCheckCommand(dir).exitCode, 0);
  EXPECT_EQ(RunCheckCommand(dir, true).exitCode, 1);
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  EXPECT_EQ(RunCheckCommand(dir, true).exitCode, 0);
}

// Neither stops a run, but each makes it do what nobody meant.
TEST_F(CheckCommand, WarnsOfARecordWithoutANumberAndOfAZoneTheLibraryDoesNotKnow) {
  WriteBytes(dir / "ZVTIMER.INI", SETTINGS);
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  // The record has a word where its event time should be; a run reads it as no record, so the
  // check warns and does not refuse.
  WriteBytes(dir / "LASTEVEN.DAT", "yesterday 130 Y Nightly\r\n");
  const std::string summaries =
      "ZVTIMER.INI: 12 settings lines, 0 errors, 0 warnings\n"
      "ZVTIMER.CFG: 1 event line, 0 errors, 0 warnings\n";
  CommandOutput out = RunCheckCommand(dir);
  EXPECT_EQ(out.out, summaries +
                         "LASTEVEN.DAT:1: warning: \"yesterday 130 Y Nightly\" is no event time; "
                         "read as no record: missed forced events will not be caught up\n" +
                         ZONE_NOTE + ".: the directory, 0 errors, 1 warning, 1 note\n");
  EXPECT_EQ(out.exitCode, 0);
  // Strict turns that single warning into exit 1.
  EXPECT_EQ(RunCheckCommand(dir, true).exitCode, 1);
  // A record with a number, or an empty one (no record, as a run says), is
  // no slip.
  WriteBytes(dir / "LASTEVEN.DAT", "1773208800 130 Y Nightly\r\n");
  // A record with a number gives the quiet report, and an empty file counts as no record rather
  // than a slip.
  EXPECT_EQ(RunCheckCommand(dir, true).out, summaries + QUIET_DIRECTORY);
  WriteBytes(dir / "LASTEVEN.DAT", "");
  EXPECT_EQ(RunCheckCommand(dir, true).exitCode, 0);

  // A misspelt zone name: the TZ finding becomes a warning and the note is gone, so the directory
  // counts 1 warning and 0 notes.
  testing::ScopedTimeZone inZone("Europe/Berln");
  out = RunCheckCommand(dir);
  EXPECT_EQ(out.out, summaries +
                         "TZ: warning: \"Europe/Berln\" names no time zone; the timer runs in "
                         "UTC\n"
                         ".: the directory, 0 errors, 1 warning, 0 notes\n");
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(RunCheckCommand(dir, true).exitCode, 1);
}

TEST_F(CheckCommand, ALogFileThatCannotBeOpenedIsAnErrorAndIsNotCreated) {
  std::string settings = SETTINGS;
  settings.replace(0, settings.find("F1"), "Logging = Y\nLogDirectory = logs\n");
  WriteBytes(dir / "ZVTIMER.INI", settings);
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  // The logs directory does not exist, so the log file cannot be opened: an error on the
  // LogDirectory line, sorted in among that file's findings.
  CommandOutput out = RunCheckCommand(dir);
  EXPECT_EQ(out.out,
            "ZVTIMER.INI:2:16: error: the log file cannot be opened: logs/ZVTIMER.LOG: No such "
            "file or directory\n"
            "ZVTIMER.INI: 12 settings lines, 1 error, 0 warnings\n"
            "ZVTIMER.CFG: 1 event line, 0 errors, 0 warnings\n" +
                QUIET_DIRECTORY);
  EXPECT_EQ(out.exitCode, 1);
  // The run refuses the same files, as the check said.
  EXPECT_FALSE(RunAccepts());

  // With the directory in place the check passes, yet it left no log file behind, and a run
  // accepts the files.
  std::filesystem::create_directory(dir / "logs");
  out = RunCheckCommand(dir);
  EXPECT_EQ(out.exitCode, 0) << out.out;
  EXPECT_FALSE(testing::Exists(dir / "logs/ZVTIMER.LOG"));
  EXPECT_TRUE(RunAccepts());
}

// Another user's link on the way to the log, in a directory others can
// write, would send the log where that user wants: the check names the
// link, the run refuses with the same reason, and nothing is written there.
TEST_F(CheckCommand, ALinkOfAnotherUserOnTheLogsPathIsAnErrorThatNamesIt) {
  // Only root can give a link to another user with lchown; otherwise the test is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "needs a link of another user";
  std::string settings = SETTINGS;
  settings.replace(0, settings.find("F1"), "Logging = Y\nLogDirectory = a/b/logs\n");
  WriteBytes(dir / "ZVTIMER.INI", settings);
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  std::filesystem::create_directories(dir / "elsewhere/b/logs");
  // The link a points at elsewhere and is given to another user id, and the scratch directory is
  // made writable by all with the sticky bit: the case in which such a link is refused.
  ASSERT_EQ(symlink("elsewhere", (dir / "a").c_str()), 0);
  ASSERT_EQ(lchown((dir / "a").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod((dir / ".").c_str(), 01777), 0);
  const char* reason = "a: Symbolic link of another user in a directory others can write";
  // The check names the link as the cause, on the LogDirectory line, under the shown name.
  CommandOutput out = RunCheckCommand(dir.ShownAs("DIR"));
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_NE(out.out.find("DIR/ZVTIMER.INI:2:16: error: the log file cannot be opened: DIR/" +
                         std::string(reason) + "\n"),
            std::string::npos)
      << out.out;

  // The run refuses with its own panel message and gives the same reason as its one line for
  // standard error; nothing is created through the link.
  TimerRun run{RunEnv{clock, waits, console, dir, wallWait}};
  const MaybeEnding ending = StartUp(run);
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->shown, " Error: Unable to open ZVTIMER.LOG (log file) ");
  EXPECT_EQ(ending->reasonLines,
            std::vector<std::string>{"zvtimer: " + std::string(reason) + "\n"});
  EXPECT_FALSE(Exists(dir / "elsewhere/b/logs/ZVTIMER.LOG"));
}

TEST_F(CheckCommand, ALastEventRecordThatCannotBeReadIsAnErrorAsItStopsARun) {
  WriteBytes(dir / "ZVTIMER.INI", SETTINGS);
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  // A directory in place of the record is not a readable file, and it counts as an error because a
  // run stops on it.
  std::filesystem::create_directory(dir / "LASTEVEN.DAT");
  CommandOutput out = RunCheckCommand(dir);
  EXPECT_EQ(out.out,
            "ZVTIMER.INI: 12 settings lines, 0 errors, 0 warnings\n"
            "ZVTIMER.CFG: 1 event line, 0 errors, 0 warnings\n"
            "LASTEVEN.DAT: error: not a readable file (Is a directory)\n" +
                ZONE_NOTE + ".: the directory, 1 error, 0 warnings, 1 note\n");
  EXPECT_EQ(out.exitCode, 1);
  std::filesystem::remove(dir / "LASTEVEN.DAT");
  // Nothing else was wrong: without the directory the check passes.
  EXPECT_EQ(RunCheckCommand(dir).exitCode, 0);
}

TEST_F(CheckCommand, AReadErrorIsAnErrorNotTheEndOfTheFile) {
  // Both files are whole up to the failure; what follows it is unknown.
  WriteBytes(dir / "ZVTIMER.INI", SETTINGS);
  // One event line, then a comment line of 70 KiB, so a fault given at 64 KiB falls inside the
  // comment, after the event has been read.
  WriteBytes(dir / "ZVTIMER.CFG", std::string(SCHEDULE) + std::string(70 * 1024, ';') + "\n");
  {
    // The read error is one more error in the schedule's report, the event read before it is still
    // counted, and the check exits 1.
    CommandOutput out =
        RunCheckCommand(dir, false, {}, testing::ReadFault("ZVTIMER.CFG", 64 * 1024));
    EXPECT_EQ(out.out,
              "ZVTIMER.INI: 12 settings lines, 0 errors, 0 warnings\n"
              "ZVTIMER.CFG: error: cannot be read: Input/output error\n"
              "ZVTIMER.CFG: 1 event line, 1 error, 0 warnings\n" +
                  QUIET_DIRECTORY);
    EXPECT_EQ(out.exitCode, 1);
  }
  {
    // A fault 20 bytes into the settings: the first line of the report is the read error.
    CommandOutput out = RunCheckCommand(dir, false, {}, testing::ReadFault("ZVTIMER.INI", 20));
    EXPECT_EQ(out.out.substr(0, out.out.find('\n')),
              "ZVTIMER.INI: error: cannot be read: Input/output error");
    EXPECT_EQ(out.exitCode, 1);
  }
  // With the system's reader the same files pass, so the failures came from the faults alone.
  EXPECT_EQ(RunCheckCommand(dir).exitCode, 0);
}

TEST_F(CheckCommand, NoControlOfTheFilesOrTheDirectoryNameReachesTheOutputRaw) {
  // A LogDirectory that sets the terminal's clipboard and clears its screen,
  // and a schedule whose order warning echoes a time with an escape in it.
  std::string settings = SETTINGS;
  // Only the LogDirectory value carries controls: ESC, BEL and the two-byte UTF-8 form of the C1
  // control 0x9B. The directory does not exist, so the resulting error echoes the value.
  settings.replace(0, settings.find("F1"),
                   "Logging = Y\nLogDirectory = /nowhere/\x1B]52;c;aGk=\x07\xC2\x9B"
                   "2J\n");
  WriteBytes(dir / "ZVTIMER.INI", settings);
  // The second event's time holds an escape; as it is listed after 08:00, it draws an order
  // warning that echoes the time.
  WriteBytes(dir / "ZVTIMER.CFG", "******* 08:00 120 N a\n******* 2\x1B[2J 120 N b\n");
  CommandOutput out = RunCheckCommand(dir.ShownAs("dir\x1B[2J"));
  EXPECT_EQ(out.exitCode, 1);
  // Every byte of the report is a newline or printable: no C0 control, no DEL and no raw 0x9B
  // byte.
  for (char c : out.out) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (u >= 0x20 && u != 0x7F && u != 0x9B)) << static_cast<int>(u);
  }
  // Nor does the encoded C1 control appear as its pair of bytes.
  EXPECT_EQ(out.out.find("\xC2\x9B"), std::string::npos);
  EXPECT_NE(
      out.out.find("dir^[[2J/ZVTIMER.INI:2:16: error: the log file cannot be opened: "
                   "/nowhere/^[]52;c;aGk=^G\\u009B2J/ZVTIMER.LOG: No such file or directory\n"),
      std::string::npos)
      << out.out;
  // The order warning echoes the time, with its escape shown as ^[.
  EXPECT_NE(out.out.find("dir^[[2J/ZVTIMER.CFG:2:9: warning: 2^[[2J is listed after"),
            std::string::npos)
      << out.out;
}

// A first run in an empty directory: where the files to start from are, said
// once; a file in another case is named.
TEST_F(CheckCommand, MissingFilesAreErrorsWithWhereToStartFrom) {
  // The first hint for a missing file is where the example files are, under an absolute path.
  const std::string examples = MissingFileHints(dir, "ZVTIMER.INI").at(0);
  EXPECT_EQ(examples.substr(0, 36), "example files to start from are in /");
  // An empty directory: each file is an error, and the hint comes under ZVTIMER.INI only, since
  // the schedule skips hints already given; the directory stays quiet.
  CommandOutput out = RunCheckCommand(dir);
  EXPECT_EQ(out.out,
            "ZVTIMER.INI: error: cannot be opened: No such file or directory\n"
            "ZVTIMER.INI: note: " +
                examples +
                "\n"
                "ZVTIMER.INI: 0 settings lines, 1 error, 0 warnings, 1 note\n"
                "ZVTIMER.CFG: error: cannot be opened: No such file or directory\n"
                "ZVTIMER.CFG: 0 event lines, 1 error, 0 warnings\n" +
                QUIET_DIRECTORY);
  EXPECT_EQ(out.exitCode, 1);

  // With a settings file in lower case, its hint names that file and the case, and it replaces the
  // examples under ZVTIMER.INI.
  WriteBytes(dir / "zvtimer.ini", SETTINGS);
  out = RunCheckCommand(dir);
  EXPECT_EQ(out.out.substr(0, out.out.find("ZVTIMER.CFG")),
            "ZVTIMER.INI: error: cannot be opened: No such file or directory\n"
            "ZVTIMER.INI: note: zvtimer.ini is there, but the timer's files are named in upper "
            "case: rename it ZVTIMER.INI\n"
            "ZVTIMER.INI: 0 settings lines, 1 error, 0 warnings, 1 note\n");
  // The examples were not given for the settings, so they now come under the schedule.
  EXPECT_NE(out.out.find("ZVTIMER.CFG: note: " + examples + "\n"), std::string::npos) << out.out;
}

// Every input the fuzzers start from, as the schedule beside good settings
// and as the settings beside a good schedule: the check refuses exactly what
// a run refuses at its start.
TEST_F(CheckCommand, VerdictEqualsTheRunsOnEveryFuzzCorpusFile) {
  // Each fuzz input is tried twice, each time beside a good file of the other kind, so that a
  // refusal can come from that input alone.
  const std::filesystem::path corpora = std::filesystem::path(ZV_SOURCE_DIR) / "fuzz" / "corpus";
  ASSERT_TRUE(std::filesystem::is_directory(corpora));
  size_t files = 0, refused = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpora)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // Read once, then written into place for both roles.
    std::string bytes = ReadBytes(dir / entry.path().string());
    for (bool asSchedule : {true, false}) {
      SCOPED_TRACE(entry.path().string() + (asSchedule ? " as ZVTIMER.CFG" : " as ZVTIMER.INI"));
      WriteBytes(dir / "ZVTIMER.INI", asSchedule ? std::string(SETTINGS) : bytes);
      WriteBytes(dir / "ZVTIMER.CFG", asSchedule ? bytes : std::string(SCHEDULE));
      // The check's exit code must be 0 exactly where the real start-up accepts, and 1 where it
      // refuses.
      int checked = RunCheckCommand(dir).exitCode;
      bool accepted = RunAccepts();
      EXPECT_EQ(checked, accepted ? 0 : 1);
      if (!accepted) ++refused;
    }
  }
  // Both verdicts occur, so the comparison says something.
  EXPECT_GT(files, 20u);
  // With more than 20 files, some but not all of the runs must be refused; a corpus that was all
  // accepted or all refused would make the comparison show little.
  EXPECT_GT(refused, 0u);
  EXPECT_LT(refused, 2 * files);
}

class ListCommand : public FakeWorld {
 protected:
  // The zone member is set up before the body runs, so the clock's 05:50 is Berlin time.
  ListCommand() : zone_("Europe/Berlin") { clock.Set(2026, 3, 11, 5, 50); }  // a Wednesday
  testing::ScopedTimeZone zone_;
};

TEST_F(ListCommand, OneLinePerEventWrittenNothing) {
  WriteBytes(dir / "ZVTIMER.INI", SETTINGS);
  // The masks start on Monday: "*****--" fires Monday to Friday, and "-----*-" fires only on
  // Saturday, here the 14th.
  WriteBytes(dir / "ZVTIMER.CFG",
             "******* 02:00 110 Y Nightly clean-up\n*****-- 06:30 120 N Daily backup\n"
             "-----*- 09:00 300 N Weekly \x1B[2Jreport\n");
  std::vector<std::string> before = {"ZVTIMER.CFG", "ZVTIMER.INI"};
  // From Wednesday 05:50, the daily backup at 06:30 is still ahead today, while 02:00 has passed,
  // so the nightly clean-up first comes on Thursday.
  CommandOutput out = RunListCommand(dir, clock, 5);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.err, "");
  // Asking for seven events reaches the weekly report: after these five come Sat 02:00 and then
  // Sat 09:00, where errorlevel 300 is printed as 300 & 0xFF = 44.
  EXPECT_EQ(out.out,
            "2026-03-11 Wed 06:30  exit 120          Daily backup\n"
            "2026-03-12 Thu 02:00  exit 110  forced  Nightly clean-up\n"
            "2026-03-12 Thu 06:30  exit 120          Daily backup\n"
            "2026-03-13 Fri 02:00  exit 110  forced  Nightly clean-up\n"
            "2026-03-13 Fri 06:30  exit 120          Daily backup\n");
  // The weekly report ends with exit code 44 and shows its escape visibly.
  EXPECT_NE(RunListCommand(dir, clock, 7)
                .out.find("2026-03-14 Sat 09:00  exit  44          Weekly ^[[2Jreport\n"),
            std::string::npos);
  // A thousand events, one line each, beginning with the same five: a longer list only extends a
  // shorter one.
  std::string thousand = RunListCommand(dir, clock, 1000).out;
  EXPECT_EQ(std::count(thousand.begin(), thousand.end(), '\n'), 1000);
  EXPECT_EQ(thousand.substr(0, out.out.size()), out.out);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir / "."))
    files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  // The list wrote nothing: only the two files are there.
  EXPECT_EQ(files, before);
}

// Two working directories in one process, neither of them the current one:
// a run started in one and the commands on the other each take their own
// files and leave the other's alone.
TEST_F(ListCommand, TwoDirectoriesInOneProcessEachTakeTheirOwnFiles) {
  // Two working directories, each with its own schedule, and a schedule in the scratch directory
  // itself whose time 6:00 a start would refuse, so reading it by mistake would show.
  for (const char* name : {"a", "b"}) {
    std::filesystem::create_directory(dir / name);
    WriteBytes(dir / std::string(name) + "/ZVTIMER.INI", SETTINGS);
  }
  WriteBytes(dir / "a/ZVTIMER.CFG", "******* 06:30 120 N In a\n");
  WriteBytes(dir / "b/ZVTIMER.CFG", "******* 07:00 130 N In b\n");
  WriteBytes(dir / "ZVTIMER.CFG", "******* 6:00 1 N the scratch directory's\n");
  const WorkDir a = testing::OpenWorkDir(dir / "a", "a");
  const WorkDir b = testing::OpenWorkDir(dir / "b", "b");

  // A run started in the first directory chooses its own event, and its working files and lock go
  // there.
  TimerRun run{RunEnv{clock, waits, console, a, wallWait}};
  ASSERT_FALSE(StartUp(run));
  EXPECT_EQ(run.nextEvent.subject, "In a");
  // Commands on the second directory read only its files, and its check passes although a timer
  // waits in the other one.
  EXPECT_EQ(RunListCommand(b, clock, 1).out, "2026-03-11 Wed 07:00  exit 130          In b\n");
  EXPECT_EQ(RunCheckCommand(b).exitCode, 0);
  // The first 23 characters are the status line with the shown name; what follows depends on the
  // run's event.
  EXPECT_EQ(RunStatusCommand(a, clock).out.substr(0, 23), "a timer is waiting in a");
  EXPECT_EQ(RunStatusCommand(b, clock).out, "no timer is waiting in b\n");
  // The working files exist only where the run was started: neither in the other directory nor in
  // the scratch one.
  for (const char* name : {"NEXTEVEN.DAT", "ZVWAIT.SEM", "ZVTIMER.LCK"}) {
    EXPECT_TRUE(Exists(dir / std::string("a/") + name)) << name;
    EXPECT_FALSE(Exists(dir / std::string("b/") + name)) << name;
    EXPECT_FALSE(Exists(dir / name)) << name;
  }
}

TEST_F(ListCommand, LinesForDueAtOnceDaylightSavingAndOperatorText) {
  struct Case {
    PreviewedEvent event;
    const char* line;
  };
  // 29 March 2026 at 03:00 Berlin time: the morning on which 02:30 does not exist, as the third
  // case's note says.
  clock.Set(2026, 3, 29, 3, 0);
  int64_t t = clock.now;
  // Each event is parsed from a record at exactly 03:00. Lower-case y still reads as forced; 300
  // prints as 44 and 9 as "  9" in a three-wide field; the lone byte 0xFF shows as \xFF while
  // valid UTF-8 is kept; the two flags choose which due-at-once note comes first, before the
  // event's own notes.
  const Case cases[] = {
      {{ParseEventLine(std::to_string(t) + " 300 y Weekly \x1B[2Jreport\n"), false, false, {}},
       "2026-03-29 Sun 03:00  exit  44  forced  Weekly ^[[2Jreport"},
      {{ParseEventLine(std::to_string(t) + " 120 N \xC2\x9B"
                                           "2J \xFF caf\xC3\xA9\n"),
        false,
        false,
        {}},
       "2026-03-29 Sun 03:00  exit 120          \\u009B2J \\xFF caf\xC3\xA9"},
      {{ParseEventLine(std::to_string(t) + " 110 Y Nightly\n"),
        true,
        false,
        {"02:30 does not exist on 2026-03-29; fires at 03:00"}},
       "2026-03-29 Sun 03:00  exit 110  forced  Nightly  (due at once: missed while no timer ran)  "
       "(02:30 does not "
       "exist on 2026-03-29; fires at 03:00)"},
      {{ParseEventLine(std::to_string(t) + " 9 N x\n"), true, true, {}},
       "2026-03-29 Sun 03:00  exit   9          x  (due at once: no event is left to choose, the "
       "list's last is "
       "taken)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListLine(c.event), c.line);
}

// As a run refuses them: its message, the file that failed with the
// system's reason (and, for a file that is not there, where to find one to
// start from), or the findings of a file that broke its rules.
// A preview opens no log: one a run could not open stops no list, and is
// said on stderr with its path.
TEST_F(ListCommand, ALogARunCouldNotOpenIsSaidBesideTheList) {
  std::string settings = SETTINGS;
  // Logging on, with a logs directory that does not exist.
  settings.replace(0, settings.find("F1"), "Logging = Y\nLogDirectory = logs\n");
  WriteBytes(dir / "ZVTIMER.INI", settings);
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  // The list is given in full with exit 0; the log is mentioned once on standard error, and the
  // preview creates neither the directory nor the file.
  CommandOutput out = RunListCommand(dir, clock, 3);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.out,
            "2026-03-11 Wed 06:30  exit 120          Daily backup\n"
            "2026-03-12 Thu 06:30  exit 120          Daily backup\n"
            "2026-03-13 Fri 06:30  exit 120          Daily backup\n");
  EXPECT_EQ(out.err,
            "zvtimer: a run would stop: the log file cannot be opened: logs/ZVTIMER.LOG: No such "
            "file or directory\n");
  EXPECT_FALSE(Exists(dir / "logs"));
  // With the directory there, nothing is said, and still no log file is made.
  std::filesystem::create_directory(dir / "logs");
  out = RunListCommand(dir, clock, 3);
  EXPECT_EQ(out.err, "");
  EXPECT_FALSE(Exists(dir / "logs/ZVTIMER.LOG"));
}

TEST_F(ListCommand, ATimerWaitingThereIsSaidBesideTheList) {
  WriteBytes(dir / "ZVTIMER.INI", SETTINGS);
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  TimerRun waiting{RunEnv{clock, waits, console, dir, wallWait}};
  // A timer left waiting in the same directory by a real start-up.
  ASSERT_FALSE(StartUp(waiting));
  // Exit 0 with the list; the waiting timer, which would make a run stop, is reported on standard
  // error with its process and start time.
  const CommandOutput out = RunListCommand(dir, clock, 1);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.out, "2026-03-11 Wed 06:30  exit 120          Daily backup\n");
  EXPECT_EQ(out.err,
            "zvtimer: a run would stop: another timer is waiting in this directory: "
            "process " +
                std::to_string(OwnProcessId()) + ", since 2026-03-11 05:50:00\n");
}

TEST_F(ListCommand, RefusedFilesEndWithTheRunsMessageAndWhy) {
  // The hint for a missing file, taken from a fresh empty directory and shaped as a line for
  // standard error; the cases below expect it unchanged in this directory.
  const std::string examples =
      "zvtimer: " + MissingFileHints(testing::ScratchDir(), "ZVTIMER.INI").at(0) + "\n";
  struct Case {
    const char* ini;  // nullptr: no file
    const char* cfg;
    std::string err;
  };
  // Each refusal gives the run's message, then either the failed file with the system's reason and
  // the hint, or the findings of the broken file: a missing F10, a bad time, and a mask with no
  // day.
  const Case cases[] = {
      {nullptr, SCHEDULE,
       "zvtimer: Error: Could not open ZVTIMER.INI\nzvtimer: ZVTIMER.INI: No such file or "
       "directory\n" +
           examples},
      {"Logging = N\nLogDirectory = none\nF1 = 0\nF2 = 0\nF3 = 0\nF4 = 0\nF5 = 0\nF6 = 0\nF7 = "
       "0\nF8 = 0\nF9 = 0\n",
       SCHEDULE,
       "zvtimer: Error in ZVTIMER.INI (required value missing)\nZVTIMER.INI: error: no F10 value "
       "(every key from F1 to F10 needs a line; 0 for no errorlevel)\n"},
      {SETTINGS, nullptr,
       "zvtimer: Error: Failed to open ZVTIMER.CFG or EVENTS.TMP\nzvtimer: ZVTIMER.CFG: No such "
       "file or directory\n" +
           examples},
      {SETTINGS, "******* 7:30 120 N late\n",
       "zvtimer: Error: Error or no event found in ZVTIMER.CFG\nZVTIMER.CFG:1:9: error: time "
       "\"7:30\" is not HH:MM\n"},
      {SETTINGS, "------- 07:30 120 N never\n",
       "zvtimer: Error: Error or no event found in ZVTIMER.CFG\nZVTIMER.CFG: error: no event on "
       "any day (every day mask is all \"-\")\n"},
  };
  for (const Case& c : cases) {
    // Both files are removed first, so a case without a file starts without it.
    std::filesystem::remove(dir / "ZVTIMER.INI");
    std::filesystem::remove(dir / "ZVTIMER.CFG");
    if (c.ini) WriteBytes(dir / "ZVTIMER.INI", c.ini);
    if (c.cfg) WriteBytes(dir / "ZVTIMER.CFG", c.cfg);
    CommandOutput out = RunListCommand(dir, clock, 10);
    // Refused: exit 1 and nothing on standard output, not even the events before the failure.
    EXPECT_EQ(out.exitCode, 1) << c.err;
    EXPECT_EQ(out.out, "") << c.err;
    EXPECT_EQ(out.err, c.err);
  }
  // The files of another directory are named with it.
  std::filesystem::remove(dir / "ZVTIMER.INI");
  // The shown name goes into the reason line only; the run's message names the bare file.
  EXPECT_EQ(RunListCommand(dir.ShownAs("/srv/timer"), clock, 10).err,
            "zvtimer: Error: Could not open ZVTIMER.INI\n"
            "zvtimer: /srv/timer/ZVTIMER.INI: No such file or directory\n" +
                examples);

  WriteBytes(dir / "ZVTIMER.INI", SETTINGS);
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  for (const char* file : {"ZVTIMER.INI", "ZVTIMER.CFG", "LASTEVEN.DAT"}) {
    // Rewritten on each pass so that LASTEVEN.DAT exists when its turn comes; with a fault at
    // offset 0 for the named file, the error line names that file with the I/O error.
    WriteBytes(dir / "LASTEVEN.DAT", "1773133200 130 Y Clean-up\r\n");
    CommandOutput out = RunListCommand(dir, clock, 10, testing::ReadFault(file, 0));
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(out.out, "");
    EXPECT_NE(out.err.find(std::string("zvtimer: ") + file + ": Input/output error\n"),
              std::string::npos)
        << out.err;
  }
  std::filesystem::remove(dir / "LASTEVEN.DAT");
  // A directory in place of the record refuses the list with the run's message.
  std::filesystem::create_directory(dir / "LASTEVEN.DAT");
  CommandOutput out = RunListCommand(dir, clock, 10);
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_EQ(out.err.substr(0, out.err.find('\n')),
            "zvtimer: Error: LASTEVEN.DAT is not a readable file");
}

TEST(TimeLeft, RoundedDownToItsTwoLargestUnits) {
  // 183599 seconds is 2 days (172800) with 10799 left over, which is 2 whole hours, so "in 2d 2h";
  // one more second makes 3 hours. 3659 is 1 hour with 59 seconds left, under a minute, so the
  // minutes are 0 and dropped; likewise 60 is "in 1m".
  const std::pair<int64_t, const char*> cases[] = {
      {-5, "due now"},       {0, "due now"},       {1, "in 1s"},         {42, "in 42s"},
      {59, "in 59s"},        {60, "in 1m"},        {61, "in 1m 1s"},     {3599, "in 59m 59s"},
      {3600, "in 1h"},       {3659, "in 1h"},      {31260, "in 8h 41m"}, {31319, "in 8h 41m"},
      {86399, "in 23h 59m"}, {86400, "in 1d"},     {183599, "in 2d 2h"}, {183600, "in 2d 3h"},
      {604800, "in 7d"},     {700000, "in 8d 2h"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(TimeLeft(seconds), text) << seconds;
}

class StatusCommand : public FakeWorld {
 protected:
  // The same clock and zone as for the list: 05:50, 40 minutes before the 06:30 event.
  StatusCommand() : zone_("Europe/Berlin") { clock.Set(2026, 3, 11, 5, 50); }
  // The files a waiting timer has read.
  void WriteStartFiles() const {
    WriteBytes(dir / "ZVTIMER.INI", testing::VALID_SETTINGS);
    WriteBytes(dir / "ZVTIMER.CFG", "******* 06:30 120 N Daily backup\n");
  }
  testing::ScopedTimeZone zone_;
  // Held by the test as a waiting timer would hold it; Take begins the wait and Release ends it.
  DirectoryLock timer;  // a waiting timer's
};

TEST_F(StatusCommand, NoTimerNoFileAndNothingWritten) {
  // No timer and no files: exit 3.
  CommandOutput out = RunStatusCommand(dir, clock);
  EXPECT_EQ(out.out, "no timer is waiting\n");
  EXPECT_EQ(out.exitCode, 3);
  EXPECT_EQ(RunStatusCommand(dir.ShownAs("/srv/timer"), clock).out,
            "no timer is waiting in /srv/timer\n");
  // Status created nothing, not even a lock file.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "."));
}

TEST_F(StatusCommand, AWaitingTimerItsProcessSinceWhenAndItsEvent) {
  WriteStartFiles();
  FileFailure failure;
  // With the lock taken now, status names this process and 05:50; without NEXTEVEN.DAT the event
  // is not chosen yet.
  ASSERT_EQ(timer.Take(dir, clock.now, &failure, {}), LockResult::Locked);
  const std::string since = std::to_string(OwnProcessId()) + ", since 2026-03-11 05:50:00\n";
  CommandOutput out = RunStatusCommand(dir, clock);
  EXPECT_EQ(out.out, "a timer is waiting: process " + since + "its event is not chosen yet\n");
  EXPECT_EQ(out.exitCode, 0);
  // 06:30 local time that day, 2400 seconds ahead, which is 40 whole minutes and no seconds, so
  // "in 40m".
  const int64_t at = LocalToClockValue(2026, 3, 11, 6 * 3600 + 30 * 60);
  WriteBytes(dir / "NEXTEVEN.DAT", std::to_string(at) + " 120 N Daily \x1B[2Jbackup\r\n");
  // Kept to show that status leaves the lock record as it was.
  const std::string lock = ReadBytes(dir / "ZVTIMER.LCK");
  out = RunStatusCommand(dir.ShownAs("/srv/timer"), clock);
  EXPECT_EQ(out.out, "a timer is waiting in /srv/timer: process " + since +
                         "waiting for 2026-03-11 Wed 06:30  exit 120          Daily ^[[2Jbackup"
                         "  (in 40m)\n");
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "ZVTIMER.LCK"), lock);
  // A timer in a panel or its closing pause may wait past its event.
  clock.Advance(40 * 60 + 1);
  // One second past the event, the time left reads "due now"; the clock is then put back for the
  // rest of the test.
  EXPECT_NE(RunStatusCommand(dir, clock).out.find("Daily ^[[2Jbackup  (due now)\n"),
            std::string::npos);
  clock.Advance(-(40 * 60 + 1));

  // A record the timer could not replace is an earlier one's: its process
  // is gone.
  ProcessIdentity ended = OwnProcess();
  // The lock is still held, but the record now names another process: a timer waits, and its
  // process is not named.
  ended.pid = int64_t{1} << 30;
  WriteBytes(dir / "ZVTIMER.LCK", FormatLockRecord(RecordOf(ended, clock.now)));
  EXPECT_EQ(RunStatusCommand(dir, clock).out.substr(0, 54),
            "a timer is waiting (its process id is not recorded)\nwa");

  // Once the timer has ended, its record is stale.
  timer.Release();
  // With the lock released the record is stale: exit 3, the pid as written (1073741824), and
  // NEXTEVEN.DAT now a leftover.
  out = RunStatusCommand(dir, clock);
  EXPECT_EQ(out.out,
            "no timer is waiting\nZVTIMER.LCK is left by a timer that no longer runs (process "
            "1073741824, started 2026-03-11 05:50:00)\n"
            "NEXTEVEN.DAT is left by a timer that did not end cleanly; the next start replaces "
            "it\n");
  EXPECT_EQ(out.exitCode, 3);
}

// Locks can stay local to the path they were taken through (a FUSE view, a
// share): the record names a waiting timer all the same, here with no lock
// held. A live process that is not the one recorded (another start time)
// is no timer, and a record of another host cannot be looked at from here.
TEST_F(StatusCommand, TheRecordTellsWhetherItsTimerRuns) {
  // pid 1 with a start time that is not its own, so it is not the recorded process.
  ProcessIdentity pidOne = OwnProcess();
  pidOne.pid = 1;
  pidOne.started = "999999999999";
  // This process, but on another host's name, so it cannot be looked up from here.
  ProcessIdentity elsewhere = OwnProcess();
  elsewhere.host = "other-host";
  const std::string own = std::to_string(OwnProcessId());
  struct Case {
    const char* name;
    std::string record;
    std::string out;
    int exitCode;
  };
  // Written with no lock held, so only the record tells. A record of only a pid and a time is
  // taken as a timer that no longer runs, although that pid is alive.
  const Case cases[] = {
      {"a live timer", FormatLockRecord(RecordOf(OwnProcess(), clock.now)),
       "a timer is waiting: process " + own +
           ", since 2026-03-11 05:50:00\nits event is not chosen yet\n",
       0},
      {"pid 1, started at another time", FormatLockRecord(RecordOf(pidOne, clock.now)),
       "no timer is waiting\nZVTIMER.LCK is left by a timer that no longer runs (process 1, "
       "started 2026-03-11 05:50:00)\n",
       3},
      {"an earlier version's", own + " " + std::to_string(clock.now) + "\n",
       "no timer is waiting\nZVTIMER.LCK is left by a timer that no longer runs (process " + own +
           ", started 2026-03-11 05:50:00)\n",
       3},
      {"another host's", FormatLockRecord(RecordOf(elsewhere, clock.now)),
       "no timer is waiting\nZVTIMER.LCK names process " + own +
           " on host other-host, started 2026-03-11 05:50:00, which cannot be looked at from "
           "this host\n",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir / "ZVTIMER.LCK", c.record);
    CommandOutput out = RunStatusCommand(dir, clock);
    EXPECT_EQ(out.out, c.out);
    EXPECT_EQ(out.exitCode, c.exitCode);
  }
  // Another host's timer whose locks are seen here (a share whose locks
  // work between its clients).
  int held = -1;
  FileFailure failure;
  // The test holds the lock file's lock itself while the record names the other host: the held
  // lock makes the timer waiting, with the host taken from the record.
  ASSERT_EQ(LockFile(dir, "ZVTIMER.LCK", held, &failure), LockResult::Locked);
  EXPECT_EQ(RunStatusCommand(dir, clock).out, "a timer is waiting: process " + own +
                                                  " on host other-host, since 2026-03-11 05:50:00\n"
                                                  "its event is not chosen yet\n");
  ReleaseLock(held);
}

TEST_F(StatusCommand, SavesOfTheFilesAfterTheTimerReadThemAreSaid) {
  WriteStartFiles();
  FileFailure failure;
  ASSERT_EQ(timer.Take(dir, clock.now, &failure, {}), LockResult::Locked);
  // The event is written after the files, as its modification time shows.
  WriteBytes(dir / "NEXTEVEN.DAT", "1773207000 120 N Daily backup\r\n");
  const std::string waiting = RunStatusCommand(dir, clock).out;
  EXPECT_EQ(waiting.substr(waiting.find("\nwaiting")),
            "\nwaiting for 2026-03-11 Wed 06:30  exit 120          Daily backup  (in 40m)\n");
  // The event chosen before the files were saved.
  auto planAt = [&](int64_t seconds) {
    // Sets NEXTEVEN.DAT's access and modification times; status takes the modification time as the
    // moment the event was chosen.
    const timespec at[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "NEXTEVEN.DAT").c_str(), at, 0), 0);
  };
  // A time long before the files were written: both files changed since then, named settings
  // first.
  planAt(1600000000);
  EXPECT_EQ(RunStatusCommand(dir, clock).out, waiting +
                                                  "ZVTIMER.INI changed since the timer read it\n"
                                                  "ZVTIMER.CFG changed since the timer read it\n");
  // A schedule removed after the event was chosen.
  planAt(4102444800);  // 2100
  // A time after the files' own, but the schedule is gone: a missing file counts as changed.
  std::filesystem::remove(dir / "ZVTIMER.CFG");
  EXPECT_EQ(RunStatusCommand(dir, clock).out,
            waiting + "ZVTIMER.CFG changed since the timer read it\n");
}

// The directory's own lock tells, where the lock file cannot be looked at.
TEST_F(StatusCommand, ALockFileThatIsASymlinkIsNotFollowed) {
  // The lock file is a link to a name that does not exist; status does not follow it, and nothing
  // there says that a timer waits.
  std::filesystem::create_symlink("elsewhere", dir / "ZVTIMER.LCK");
  CommandOutput out = RunStatusCommand(dir, clock);
  EXPECT_EQ(out.out, "no timer is waiting\n");
  EXPECT_EQ(out.exitCode, 3);
  int directory = -1;
  // Holding the directory's own lock is enough to make a timer waiting, with no pid to name.
  ASSERT_EQ(LockDirectory(dir, directory), LockResult::Locked);
  out = RunStatusCommand(dir, clock);
  ReleaseLock(directory);
  EXPECT_EQ(out.out,
            "a timer is waiting (its process id is not recorded)\n"
            "its event is not chosen yet\n");
  EXPECT_EQ(out.exitCode, 0);
  // The link's target was not created.
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

TEST_F(StatusCommand, InJsonTheSameAnswerWithTheSecondsLeft) {
  WriteStartFiles();
  const auto json = [&] {
    return RunStatusCommand(dir, clock, SystemFileReader(), OutputForm::Json);
  };
  CommandOutput out = json();
  // No timer: the state, an empty list of leftovers, and no stale lock.
  EXPECT_EQ(out.out, "{\"state\":\"none\",\"leftovers\":[],\"stale_lock\":false}\n");
  EXPECT_EQ(out.exitCode, 3);

  FileFailure failure;
  ASSERT_EQ(timer.Take(dir, clock.now, &failure, {}), LockResult::Locked);
  // since is local ISO 8601 time with the zone's offset, +01:00 for Berlin in March, and host is
  // null for this host's process.
  const std::string waiting = "{\"state\":\"waiting\",\"pid\":" + std::to_string(OwnProcessId()) +
                              ",\"since\":\"2026-03-11T05:50:00+01:00\",\"host\":null,";
  out = json();
  EXPECT_EQ(out.out, waiting + "\"next\":null,\"seconds_left\":null,\"changed\":[]}\n");
  EXPECT_EQ(out.exitCode, 0);
  const int64_t at = LocalToClockValue(2026, 3, 11, 6 * 3600 + 30 * 60);
  WriteBytes(dir / "NEXTEVEN.DAT", std::to_string(at) + " 300 Y Daily \x1B[2Jbackup\r\n");
  const std::string next =
      "\"next\":{\"time\":\"2026-03-11T06:30:00+01:00\",\"unix\":" + std::to_string(at) +
      ",\"day\":\"Wed\",\"exit\":44,\"forced\":true,"
      "\"subject\":\"Daily \\u001b[2Jbackup\",\"notes\":[]},";
  // seconds_left is the raw count, 2400, where the words say 40m.
  EXPECT_EQ(json().out, waiting + next + "\"seconds_left\":2400,\"changed\":[]}\n");
  // Due, and not yet taken (a panel is shown): nothing left, never less.
  clock.Advance(2400 + 5);
  // Five seconds past the event it is 0, not negative.
  EXPECT_EQ(json().out, waiting + next + "\"seconds_left\":0,\"changed\":[]}\n");
  // The schedule saved after the event was chosen.
  const timespec chosen[2] = {{1600000000, 0}, {1600000000, 0}};
  // The event's time set before the files were written: both files appear in changed.
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "NEXTEVEN.DAT").c_str(), chosen, 0), 0);
  EXPECT_NE(json().out.find(",\"changed\":[\"ZVTIMER.INI\",\"ZVTIMER.CFG\"]}\n"),
            std::string::npos);

  // Once it has ended: what it left behind, and its record.
  timer.Release();
  ProcessIdentity ended = OwnProcess();
  ended.pid = int64_t{1} << 30;
  // With the lock released, a record of an ended process and a wait semaphore: both leftovers are
  // listed, the semaphore first, stale_lock is true, and the exit code is 3.
  WriteBytes(dir / "ZVTIMER.LCK", FormatLockRecord(RecordOf(ended, clock.now)));
  WriteBytes(dir / "ZVWAIT.SEM", "");
  out = json();
  EXPECT_EQ(out.out,
            "{\"state\":\"none\",\"leftovers\":[\"ZVWAIT.SEM\",\"NEXTEVEN.DAT\"],"
            "\"stale_lock\":true}\n");
  EXPECT_EQ(out.exitCode, 3);
}

}  // namespace
}  // namespace zv
