#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <ctime>
#include <memory>

#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/waits.h"
#include "platform/wall_wait.h"
#include "testing/plain_waits.h"
#include "testing/test_fakes.h"
#include "text/file_names.h"

namespace zv {
namespace {

using testing::PlainWaits;
using testing::ScratchDir;
using testing::WriteBytes;

constexpr int64_t MS = 1000000;

int64_t Ns(clockid_t id) {
  timespec now{};
  clock_gettime(id, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

class WallWaitTest : public ::testing::Test {
 protected:
  void TearDown() override { SetPendingInterrupt(0); }
  ScratchDir dir;
  std::unique_ptr<WallWait> wait =
      MakeSystemWallWait(PlainWaits(), HostClock(), dir, {ABORT_SEMAPHORE_PREFIX});
};

TEST_F(WallWaitTest, EndsAtTheMomentOfTheWallClock) {
  const int64_t moment = Ns(CLOCK_REALTIME) + 150 * MS;
  EXPECT_EQ(wait->Wait(moment, 0, true), WallWake::Time);
  const int64_t now = Ns(CLOCK_REALTIME);
  EXPECT_GE(now, moment);
  EXPECT_LT(now, moment + 1000 * MS);  // generous for a loaded machine
}

TEST_F(WallWaitTest, ANewAbortSemaphoreEndsItOtherNamesDoNot) {
  if (!wait->WatchesDirectory()) GTEST_SKIP() << "the scratch directory cannot be watched";
  WriteBytes(dir / "OTHER.TXT", "");
  const int64_t start = Ns(CLOCK_MONOTONIC);
  EXPECT_EQ(wait->Wait(Ns(CLOCK_REALTIME) + 100 * MS, 0, true), WallWake::Time);
  EXPECT_GE(Ns(CLOCK_MONOTONIC) - start, 100 * MS);

  WriteBytes(dir / "ZVABORT.12", "");
  EXPECT_EQ(wait->Wait(Ns(CLOCK_REALTIME) + 60000 * MS, 0, true), WallWake::Directory);
}

TEST_F(WallWaitTest, ALimitOfTicksEndsAWaitForALaterMoment) {
  const int64_t start = Ns(CLOCK_MONOTONIC);
  EXPECT_EQ(wait->Wait(Ns(CLOCK_REALTIME) + 60000 * MS, 2, true), WallWake::Time);
  EXPECT_LT(Ns(CLOCK_MONOTONIC) - start, 1000 * MS);
}

TEST_F(WallWaitTest, AnInterruptEndsItAtOnce) {
  SetPendingInterrupt(SIGTERM);
  const int64_t start = Ns(CLOCK_MONOTONIC);
  EXPECT_EQ(wait->Wait(Ns(CLOCK_REALTIME) + 60000 * MS, 0, true), WallWake::Signal);
  EXPECT_LT(Ns(CLOCK_MONOTONIC) - start, 1000 * MS);
}

TEST_F(WallWaitTest, AClockOfItsOwnIsNotLeftToTheSystemsAlarm) {
  // The program reads a clock years behind the system's (as under
  // libfaketime without its timer support): an alarm for that clock's
  // moment rings at once. The wait sleeps on by the monotonic clock
  // instead, and does not spin, then or in the waits after it.
  testing::FakeClock clock;
  clock.Set(2020, 1, 1, 12, 0, 0);
  wait = MakeSystemWallWait(PlainWaits(), clock, dir, {ABORT_SEMAPHORE_PREFIX});
  const int64_t moment = clock.now * 1000000000 + 200 * MS;
  for (int i = 0; i < 2; ++i) {
    const int64_t start = Ns(CLOCK_MONOTONIC);
    EXPECT_EQ(wait->Wait(moment, 0, true), WallWake::Time);
    EXPECT_GE(Ns(CLOCK_MONOTONIC) - start, 200 * MS) << "wait " << i;
  }
}

}  // namespace
}  // namespace zv
