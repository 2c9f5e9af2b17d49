/*
 * Tests Finish, which carries a run's ending out, across every kind of ending. Each ending is
 * expected to show exactly one notice, delete ZVWAIT.SEM, EVENTS.TMP and NEXTEVEN.DAT but keep
 * LASTEVEN.DAT, pause for a set count, give the screen back and report an exit code, a signal and
 * any reason lines in the Outcome. The fixture draws the main window and takes the directory lock
 * before each test, since the working files count as this run's only while it holds that lock.
 */
#include "run/termination.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "log/log_file.h"
#include "platform/signals.h"
#include "screen/main_window.h"
#include "semaphore/semaphores.h"
#include "settings/settings.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::FakeWorld;
using testing::ReadBytes;
using testing::WriteBytes;

class TerminationTest : public FakeWorld {
 protected:
  // The working files are this timer's once it holds the directory's lock.
  void SetUp() override {
    DrawMainWindow(console);
    FileFailure failure;
    // Without the lock held, Finish must leave the working files alone, as
    // NoPathDeletesAnotherTimersWorkingFiles shows, so the cleanup checks would fail.
    ASSERT_EQ(run.lock.Take(dir, clock.now, &failure, {}), LockResult::Locked);
  }
  // A pending interrupt left set by one test would cut the pauses of every later test to zero.
  void TearDown() override { SetPendingInterrupt(0); }
  // Carries the ending out; the exit code it gives main.
  int Take(const Ending& ending) {
    // Kept in the fixture so each test can check the signal and reason lines as well as the code.
    outcome = Finish(run, ending);
    return outcome.exitCode;
  }
  TimerRun run{RunEnv{clock, waits, console, dir, wallWait}};
  Outcome outcome;
};

TEST_F(TerminationTest, EveryPathShowsCleansUpPausesAndEndsWithItsErrorlevel) {
  struct Case {
    const char* name;
    Ending ending;
    const char* shown;
    int32_t pause;
    int code;
  } cases[] = {
      {"user abort", UserAbort(), " ** User abort ** ", 36, 2},
      {"error", ErrorEnding(" Error: Could not open ZVTIMER.INI "),
       " Error: Could not open ZVTIMER.INI ", 36, 1},
      {"function key", FunctionKeyAbort(1, 150), " ** Function key abort <F1> ** ", 18, 150},
      {"event", EventAbort(300), " ** Event abort ** ", 18, 44},
      {"event below zero", EventAbort(-5), " ** Event abort ** ", 18, 251},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Working files of this run or an earlier one; LASTEVEN.DAT is kept.
    for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT", "LASTEVEN.DAT"})
      WriteBytes(dir / name, "x\r\n");
    // The fakes keep their notices and sleep count across loop passes, so each case starts them
    // afresh.
    backend.notices.clear();
    waits.slept = 0;
    EXPECT_EQ(Take(c.ending), c.code);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_TRUE(outcome.reasonLines.empty());
    ASSERT_EQ(backend.notices.size(), 1u);
    EXPECT_EQ(backend.notices[0], c.shown);
    EXPECT_EQ(waits.slept, c.pause);
    for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
      EXPECT_FALSE(Exists(dir / name)) << name;
    EXPECT_TRUE(Exists(dir / "LASTEVEN.DAT"));
    EXPECT_EQ(console.CellAt(27, 5).ch, U' ');  // the screen was given back
    EXPECT_EQ(console.CellAt(27, 5).attr, 0x07);
  }
}

TEST_F(TerminationTest, SemaphorePathDeletesOnlyTheSemaphoreFound) {
  WriteBytes(dir / "ZVABORT.8", "");
  WriteBytes(dir / "ZVABORT.7", "");
  // Of the two semaphores present, the search returns ZVABORT.7, and only that file is deleted.
  const std::optional<AbortSemaphore> found =
      FindAbortSemaphore(dir, run.abortSearch, run.WallNs(), run.SteadyNs());
  ASSERT_TRUE(found);
  EXPECT_EQ(Take(SemaphoreAbort(*found)), 7);
  EXPECT_EQ(backend.notices.back(), " ** Semaphore abort (errorlevel 7) ** ");
  EXPECT_EQ(waits.slept, 18);
  EXPECT_FALSE(Exists(dir / "ZVABORT.7"));
  EXPECT_TRUE(Exists(dir / "ZVABORT.8"));
}

TEST_F(TerminationTest, AnInterruptingSignalCleansUpLogsItsNameAndEndsByItWithoutAPause) {
  const std::string logDir = dir.path().string();
  FileFailure failure;
  ASSERT_TRUE(run.log.Open(dir, logDir, &failure));
  for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT", "LASTEVEN.DAT"})
    WriteBytes(dir / name, "x\r\n");
  waits.slept = 0;
  // A signal ends with exit code 0 and the signal in the Outcome, and no pause is taken.
  EXPECT_EQ(Take(Interrupted(SIGHUP)), 0);
  EXPECT_EQ(outcome.signal, SIGHUP);
  EXPECT_EQ(waits.slept, 0);
  ASSERT_EQ(backend.notices.size(), 1u);
  EXPECT_EQ(backend.notices[0], " ** Interrupted by SIGHUP ** ");
  for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
    EXPECT_FALSE(Exists(dir / name)) << name;
  EXPECT_TRUE(Exists(dir / "LASTEVEN.DAT"));
  // Header, the line and the run's end: nothing lost in a buffer.
  EXPECT_EQ(ReadBytes(dir / logDir + "/ZVTIMER.LOG"),
            "** 11 Mar 2026 05:50:00\r\n05:50:00 ** Interrupted by SIGHUP ** \r\n\r\n\r\n");
}

// The working files are another timer's before this one holds the lock,
// and once the lock record names another live timer: one that reached the
// directory through a path whose locks this timer's do not meet.
TEST_F(TerminationTest, NoPathDeletesAnotherTimersWorkingFiles) {
  // The two ways the working files are another timer's: a lock record naming another live process,
  // or the lock given up.
  const std::pair<const char*, std::function<void()>> others[] = {
      {"the record another live timer's",
       [this] {
         WriteBytes(dir / "ZVTIMER.LCK",
                    FormatLockRecord(RecordOf(testing::AnotherLiveProcess(), 1)));
       }},
      {"the lock not held", [this] { run.lock.Release(); }},
  };
  for (const auto& [name, other] : others) {
    SCOPED_TRACE(name);
    other();
    for (const char* file : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
      WriteBytes(dir / file, "other\r\n");
    // Both the signal path and the error path run against the same files, and neither may touch
    // them.
    Take(Interrupted(SIGTERM));
    EXPECT_EQ(outcome.signal, SIGTERM);
    EXPECT_EQ(Take(ErrorEnding(" Error: Another timer is waiting in this directory ")), 1);
    for (const char* file : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
      EXPECT_EQ(ReadBytes(dir / file), "other\r\n") << file;
  }
}

TEST_F(TerminationTest, ASignalDuringAPathEndsItsPauseButNotItsExitCode) {
  // An event already recorded keeps its errorlevel for the calling script.
  SetPendingInterrupt(SIGTERM);
  waits.slept = 0;
  EXPECT_EQ(Take(EventAbort(120)), 120);
  EXPECT_EQ(waits.slept, 0);
  EXPECT_EQ(Take(UserAbort()), 2);
  EXPECT_EQ(waits.slept, 0);
}

TEST_F(TerminationTest, AFileFailureGivesOneReasonLineNamingTheFileAsShown) {
  // The reason line names the file under the directory's shown path, so "/srv/t" with NEXTEVEN.DAT
  // gives "/srv/t/NEXTEVEN.DAT".
  EXPECT_EQ(Take(ErrorEnding(" Error: Failed to open NEXTEVEN.DAT ", dir.ShownAs("/srv/t"),
                             FileFailure{"NEXTEVEN.DAT", "No space left on device"})),
            1);
  ASSERT_EQ(outcome.reasonLines.size(), 1u);
  EXPECT_EQ(outcome.reasonLines[0], "zvtimer: /srv/t/NEXTEVEN.DAT: No space left on device\n");
  EXPECT_EQ(backend.notices.back(), " Error: Failed to open NEXTEVEN.DAT ");

  const AbortSemaphore stuck{"ZVABORT.7", 7, false};
  EXPECT_EQ(Take(UndeletableSemaphore(stuck, dir, FileFailure{"ZVABORT.7", "Permission denied"})),
            1);
  EXPECT_EQ(backend.notices.back(), " Error: Unable to delete ZVABORT.7 ");
  // Unlike the line above, this reason line names the bare file name, with no directory before it.
  EXPECT_EQ(outcome.reasonLines,
            std::vector<std::string>{"zvtimer: ZVABORT.7: Permission denied\n"});
}

TEST_F(TerminationTest, ARefusalIsTheErrorExitWithTheFindingsAsReasonLines) {
  const std::vector<std::string> findings = {"ZVTIMER.CFG:3:9: error: one\n",
                                             "ZVTIMER.CFG:4:9: error: two\n"};
  waits.slept = 0;
  // A refusal takes the error's 36 pause and exit code 1 and passes its findings through
  // unchanged, in order, as the reason lines.
  EXPECT_EQ(Take(Refusal(" Error: Error or no event found in ZVTIMER.CFG ", findings)), 1);
  EXPECT_EQ(backend.notices.back(), " Error: Error or no event found in ZVTIMER.CFG ");
  EXPECT_EQ(waits.slept, 36);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.reasonLines, findings);
}

}  // namespace
}  // namespace zv
