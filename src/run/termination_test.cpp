#include "run/termination.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "log/log_file.h"
#include "screen/main_window.h"
#include "semaphore/semaphores.h"
#include "settings/settings.h"
#include "support/signals.h"
#include "support/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::FakeWorld;
using testing::ProcessEnded;
using testing::ReadBytes;
using testing::WriteBytes;

class TerminationTest : public FakeWorld {
 protected:
  // The working files are this timer's once it holds the directory's lock.
  void SetUp() override {
    DrawMainWindow();
    ASSERT_EQ(run.lock.Take(), LockResult::Locked);
  }
  void TearDown() override { SetPendingInterrupt(0); }
  int Take(const std::function<void()>& path) {
    try {
      path();
    } catch (const ProcessEnded& ended) {
      return ended.code;
    }
    ADD_FAILURE() << "the path returned";
    return -1;
  }
  TimerRun run{RunEnv{clock, waits}};
};

TEST_F(TerminationTest, EveryPathShowsCleansUpPausesAndEndsWithItsErrorlevel) {
  struct Case {
    const char* name;
    std::function<void()> path;
    const char* shown;
    int32_t pause;
    int code;
  } cases[] = {
      {"user abort", [this] { UserAbortExit(run, " ** User abort ** "); }, " ** User abort ** ", 36,
       2},
      {"error", [this] { ErrorExit(run, " Error: Could not open ZVTIMER.INI "); },
       " Error: Could not open ZVTIMER.INI ", 36, 1},
      {"function key",
       [this] {
         run.pendingErrorlevel = 150;
         FunctionKeyAbortExit(run, " ** Function key abort <F1> ** ");
       },
       " ** Function key abort <F1> ** ", 18, 150},
      {"event",
       [this] {
         run.pendingErrorlevel = 300;
         EventAbortExit(run, " ** Event abort (errorlevel 300) ** ");
       },
       " ** Event abort ** ", 18, 44},
      {"event below zero",
       [this] {
         run.pendingErrorlevel = -5;
         EventAbortExit(run, " ** Event abort (errorlevel -5) ** ");
       },
       " ** Event abort ** ", 18, 251},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Working files of this run or an earlier one; LASTEVEN.DAT is kept.
    for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT", "LASTEVEN.DAT"})
      WriteBytes(name, "x\r\n");
    backend.notices.clear();
    waits.slept = 0;
    EXPECT_EQ(Take(c.path), c.code);
    ASSERT_EQ(backend.notices.size(), 1u);
    EXPECT_EQ(backend.notices[0], c.shown);
    EXPECT_EQ(waits.slept, c.pause);
    for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
      EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("LASTEVEN.DAT"));
    EXPECT_EQ(CellAt(27, 5).ch, U' ');  // the screen was given back
    EXPECT_EQ(CellAt(27, 5).attr, 0x07);
  }
}

TEST_F(TerminationTest, SemaphorePathDeletesOnlyTheSemaphoreFound) {
  WriteBytes("ZVABORT.8", "");
  WriteBytes("ZVABORT.7", "");
  run.foundSemaphore = FindAbortSemaphore(run.abortSearch);
  ASSERT_TRUE(run.foundSemaphore);
  EXPECT_EQ(Take([this] { SemaphoreAbortExit(run, " ** Semaphore abort (errorlevel 7) ** "); }), 7);
  EXPECT_EQ(waits.slept, 18);
  EXPECT_FALSE(Exists("ZVABORT.7"));
  EXPECT_TRUE(Exists("ZVABORT.8"));
}

TEST_F(TerminationTest, AnInterruptingSignalCleansUpLogsItsNameAndEndsByItWithoutAPause) {
  const std::string logDir = dir.path().string();
  ASSERT_TRUE(run.log.Open(logDir));
  for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT", "LASTEVEN.DAT"})
    WriteBytes(name, "x\r\n");
  waits.slept = 0;
  EXPECT_EQ(Take([this] { InterruptedExit(run, SIGHUP); }), 128 + SIGHUP);
  EXPECT_EQ(waits.slept, 0);
  ASSERT_EQ(backend.notices.size(), 1u);
  EXPECT_EQ(backend.notices[0], " ** Interrupted by SIGHUP ** ");
  for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
    EXPECT_FALSE(Exists(name)) << name;
  EXPECT_TRUE(Exists("LASTEVEN.DAT"));
  // Header, the line and the run's end: nothing lost in a buffer.
  EXPECT_EQ(ReadBytes(logDir + "/ZVTIMER.LOG"),
            "** 11 Mar 2026 05:50:00\r\n05:50:00 ** Interrupted by SIGHUP ** \r\n\r\n\r\n");
}

TEST_F(TerminationTest, BeforeTheLockIsHeldNoPathDeletesAnything) {
  run.lock.Release();
  for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
    WriteBytes(name, "other\r\n");
  EXPECT_EQ(Take([this] { InterruptedExit(run, SIGTERM); }), 128 + SIGTERM);
  EXPECT_EQ(Take([this] { ErrorExit(run, " Error: Another timer is waiting in this directory "); }),
            1);
  for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
    EXPECT_TRUE(Exists(name)) << name;
}

TEST_F(TerminationTest, ASignalDuringAPathEndsItsPauseButNotItsExitCode) {
  // An event already recorded keeps its errorlevel for the calling script.
  SetPendingInterrupt(SIGTERM);
  waits.slept = 0;
  run.pendingErrorlevel = 120;
  EXPECT_EQ(Take([this] { EventAbortExit(run, " ** Event abort (errorlevel 120) ** "); }), 120);
  EXPECT_EQ(waits.slept, 0);
  EXPECT_EQ(Take([this] { UserAbortExit(run, " ** User abort ** "); }), 2);
  EXPECT_EQ(waits.slept, 0);
}

}  // namespace
}  // namespace zv
