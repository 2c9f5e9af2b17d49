/*
 * Checks that the plain waiter returns at once for a deadline already past, the monotonic clock's
 * zero instant included.
 */
#include "support/waiter.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// True when instant a is at or after b.
bool NotBefore(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

TEST(PlainWaiter, ReturnsForADeadlineAlreadyPassed) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  PlainWaiter().WaitUntil(deadline, true);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  EXPECT_TRUE(NotBefore(now, deadline));
  PlainWaiter().WaitUntil(timespec{0, 0}, false);
}

}  // namespace
}  // namespace zv
