#include <gtest/gtest.h>

#include <cstdint>

#include "testing/plain_waits.h"

namespace zv {
namespace {

using testing::PlainWaits;

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return Nanoseconds(now);
}

timespec InstantAt(int64_t ns) {
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

TEST(PlainWaits, SleepsUntilADeadlineToCome) {
  // Waits that returned at once would come back before the deadline.
  const int64_t deadline = Nanoseconds(PlainWaits().Now()) + 30000000;  // 30 ms
  EXPECT_EQ(PlainWaits().WaitUntil(InstantAt(deadline), WakeOn::Key()), Wake::Deadline);
  EXPECT_GE(MonotonicNanoseconds(), deadline);
}

TEST(PlainWaits, ReturnsPromptlyForADeadlinePassed) {
  const int64_t start = MonotonicNanoseconds();
  EXPECT_EQ(PlainWaits().WaitUntil(InstantAt(start - 1000000), WakeOn::Key()), Wake::Deadline);
  EXPECT_EQ(PlainWaits().WaitUntil(timespec{0, 0}, WakeOn{}), Wake::Deadline);
  // Generous for a loaded machine; a wait for the wrong instant would take
  // far longer (the monotonic clock counts from boot).
  EXPECT_LT(MonotonicNanoseconds() - start, int64_t{1000000000});
}

}  // namespace
}  // namespace zv
