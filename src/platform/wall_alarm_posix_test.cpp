/*
 * Checks the wall alarm by polling its descriptor. It must stay unready before its moment, become
 * readable at it, report Time once and then fall quiet.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdint>
#include <ctime>

#include "platform/wall_alarm.h"

namespace zv {
namespace {

int64_t RealtimeNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// True when the descriptor turns readable within timeoutMs; poll returns 0 on timeout.
bool Ready(const WallAlarm& alarm, int timeoutMs) {
  pollfd p{alarm.Object(), POLLIN, 0};
  return poll(&p, 1, timeoutMs) == 1;
}

TEST(WallAlarm, RingsAtItsMomentOfTheWallClockAndThenKeepsQuiet) {
  WallAlarm alarm;
  ASSERT_TRUE(alarm.Available());
  const int64_t moment = RealtimeNs() + 80000000;  // 80 ms
  ASSERT_TRUE(alarm.ArmAt(moment));
  // A read before the moment finds nothing.
  EXPECT_EQ(alarm.Collect(), WallAlarm::Ring::None);
  ASSERT_TRUE(Ready(alarm, 5000));
  EXPECT_GE(RealtimeNs(), moment);
  EXPECT_EQ(alarm.Collect(), WallAlarm::Ring::Time);
  EXPECT_FALSE(Ready(alarm, 0));
  EXPECT_EQ(alarm.Collect(), WallAlarm::Ring::None);
}

TEST(WallAlarm, AMomentPassedRingsAtOnceAndReArmingReplacesTheMoment) {
  WallAlarm alarm;
  ASSERT_TRUE(alarm.ArmAt(RealtimeNs() - 1000000000));
  ASSERT_TRUE(Ready(alarm, 1000));
  EXPECT_EQ(alarm.Collect(), WallAlarm::Ring::Time);
  // The year-away moment replaced by one in the past: rings now.
  ASSERT_TRUE(alarm.ArmAt(RealtimeNs() + int64_t{365} * 86400 * 1000000000));
  EXPECT_FALSE(Ready(alarm, 20));
  // A moment of 0 is raised to 1 ns, long past, so the alarm rings at once.
  ASSERT_TRUE(alarm.ArmAt(0));
  EXPECT_TRUE(Ready(alarm, 1000));
}

}  // namespace
}  // namespace zv
