#include "run/termination.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "screen/main_window.h"
#include "semaphore/semaphores.h"
#include "support/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::FakeWorld;
using testing::ProcessEnded;
using testing::WriteBytes;

class TerminationTest : public FakeWorld {
 protected:
  // The working files are this timer's once it holds the directory's lock.
  void SetUp() override {
    DrawMainWindow();
    ASSERT_EQ(LockWorkingDirectory(), LockResult::Locked);
  }
  void TearDown() override { UnlockWorkingDirectory(); }
  int Take(const std::function<void()>& path) {
    try {
      path();
    } catch (const ProcessEnded& ended) {
      return ended.code;
    }
    ADD_FAILURE() << "the path returned";
    return -1;
  }
};

TEST_F(TerminationTest, EveryPathShowsCleansUpPausesAndEndsWithItsErrorlevel) {
  struct Case {
    const char* name;
    std::function<void()> path;
    const char* shown;
    int32_t pause;
    int code;
  } cases[] = {
      {"user abort", [] { UserAbortExit(" ** User abort ** "); }, " ** User abort ** ", 36, 2},
      {"error", [] { ErrorExit(" Error: Could not open ZVTIMER.INI "); },
       " Error: Could not open ZVTIMER.INI ", 36, 1},
      {"function key", [] {
         SetPendingErrorlevel(150);
         FunctionKeyAbortExit(" ** Function key abort <F1> ** ");
       },
       " ** Function key abort <F1> ** ", 18, 150},
      {"event", [] {
         SetPendingErrorlevel(300);
         EventAbortExit(" ** Event abort (errorlevel 300) ** ");
       },
       " ** Event abort ** ", 18, 44},
      {"event below zero", [] {
         SetPendingErrorlevel(-5);
         EventAbortExit(" ** Event abort (errorlevel -5) ** ");
       },
       " ** Event abort ** ", 18, 251},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Working files of this run or an earlier one; LASTEVEN.DAT is kept.
    for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT", "LASTEVEN.DAT"})
      WriteBytes(name, "x\r\n");
    backend.notices.clear();
    ticks.slept = 0;
    EXPECT_EQ(Take(c.path), c.code);
    ASSERT_EQ(backend.notices.size(), 1u);
    EXPECT_EQ(backend.notices[0], c.shown);
    EXPECT_EQ(ticks.slept, c.pause);
    for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"}) EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("LASTEVEN.DAT"));
    EXPECT_EQ(CellAt(27, 5).ch, U' ');  // the screen was given back
    EXPECT_EQ(CellAt(27, 5).attr, 0x07);
  }
}

TEST_F(TerminationTest, SemaphorePathDeletesOnlyTheSemaphoreFound) {
  WriteBytes("ZVABORT.8", "");
  WriteBytes("ZVABORT.7", "");
  ASSERT_EQ(CheckAbortSemaphore(), 7);
  EXPECT_EQ(Take([] { SemaphoreAbortExit(" ** Semaphore abort (errorlevel 7) ** "); }), 7);
  EXPECT_EQ(ticks.slept, 18);
  EXPECT_FALSE(Exists("ZVABORT.7"));
  EXPECT_TRUE(Exists("ZVABORT.8"));
}

}  // namespace
}  // namespace zv
