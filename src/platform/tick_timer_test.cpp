/*
 * Tests the tick count and its timers against fakes whose time moves only when set or waited on.
 * Each test sets waits.tick, calls StartTimer, Expired, Remaining, Pause or Sleep, and checks the
 * result against traced numbers. Countdowns are checked across midnight, where the count wraps to
 * 0 and an end can lie past TICKS_PER_DAY. The last two tests use the real monotonic clock and a
 * recording Waits to check the tick scale and where a sleep's deadline falls.
 */
#include "platform/tick_timer.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

// The highest count of a day; the tick after it wraps to 0.
constexpr uint32_t LAST_TICK = TICKS_PER_DAY - 1;

// Fake waits that count how often the time is read.
struct WatchedWaits : testing::FakeWaits {
  // Counts Now calls, so a test can show that a call never read the time.
  int reads = 0;
  timespec Now() override {
    ++reads;
    return FakeWaits::Now();
  }
};

// The tick count equals the fake's monotonic count: set `waits.tick` to set it.
struct TickTimerTest : ::testing::Test {
  WatchedWaits waits;
  Ticks ticks{waits, 0};
};

// An end may exceed TICKS_PER_DAY. Started at T-10 for 18 ticks, the end is T+8, and ticks 0 to 7
// after midnight still come before it. A tick below the start reads as the next day. So 99 after a
// start of 100 is T+99, past 118, and 999 after a start of 1000 is T+999, short of the capped end
// T+1000. Tick 1001 reads as the same day.
TEST_F(TickTimerTest, CountdownEdges) {
  struct Case {
    const char* what;
    uint32_t start;
    int32_t length;
    int32_t end;
    std::vector<std::pair<uint32_t, bool>> expiredAt;
  };
  const uint32_t T = TICKS_PER_DAY;
  const std::vector<Case> cases = {
      {"18 ticks from 10 before midnight",
       T - 10,
       18,
       TICKS_PER_DAY + 8,
       {{T - 10, false},
        {T - 1, false},
        {0, false},
        {7, false},
        {8, true},
        {9, true},
        {1000, true}}},
      {"plain countdown", 100, 18, 118, {{100, false}, {117, false}, {118, true}, {5000, true}}},
      // An earlier count reads as the next day, long past the end.
      {"earlier tick", 100, 18, 118, {{99, true}}},
      {"length 0", 100, 0, 100, {{100, true}}},
      {"negative length", 100, -5, 95, {{100, true}}},
      {"most negative length",
       0,
       std::numeric_limits<int32_t>::min(),
       std::numeric_limits<int32_t>::min(),
       {{0, true}}},
      {"started at the last tick", LAST_TICK, 1, TICKS_PER_DAY, {{LAST_TICK, false}, {0, true}}},
      {"capped at one day",
       1000,
       TICKS_PER_DAY + 5,
       1000 + TICKS_PER_DAY,
       {{1000, false}, {LAST_TICK, false}, {0, false}, {999, false}, {1001, false}}},
      {"largest length capped",
       1000,
       std::numeric_limits<int32_t>::max(),
       1000 + TICKS_PER_DAY,
       {{1000, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    waits.tick = c.start;
    TickTimer timer;
    // Lengths above one day are capped at TICKS_PER_DAY, and lengths of 0 or less end at start
    // plus length and are expired at once.
    EXPECT_EQ(ticks.StartTimer(timer, c.length), c.end);
    EXPECT_EQ(timer.startTick, static_cast<int32_t>(c.start));
    EXPECT_EQ(timer.endTick, c.end);
    for (auto [now, expired] : c.expiredAt) {
      waits.tick = now;
      EXPECT_EQ(ticks.Expired(timer), expired) << "at tick " << now;
    }
  }
}

// From T-10 with 18 ticks, 9 are left at the last tick and 8 at tick 0, never going below 0. A
// negative length leaves 0 at once.
TEST_F(TickTimerTest, RemainingAcrossMidnight) {
  waits.tick = TICKS_PER_DAY - 10;
  TickTimer timer;
  ticks.StartTimer(timer, 18);
  const std::vector<std::pair<uint32_t, int32_t>> left = {
      {TICKS_PER_DAY - 10, 18}, {LAST_TICK, 9}, {0, 8}, {7, 1}, {8, 0}, {500, 0}};
  for (auto [now, want] : left) {
    waits.tick = now;
    EXPECT_EQ(ticks.Remaining(timer), want) << "at tick " << now;
  }
  waits.tick = 100;
  ticks.StartTimer(timer, -3);
  EXPECT_EQ(ticks.Remaining(timer), 0);
}

// Truncates at 1675 ticks per 92 s: 5 s is 8375/92 = 91.03, so 91. Results beyond int32 come back
// as its limit.
TEST_F(TickTimerTest, SecondsToTicks) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {0, 0},
      {1, 18},
      {2, 36},
      {5, 91},
      {92, 1675},
      {-1, -18},  // truncated toward zero
      {86400, 1573043},
      {1282079, 23342199},
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
      {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
  };
  for (auto [seconds, want] : cases) EXPECT_EQ(SecondsToTicks(seconds), want) << seconds << " s";
}

// The fake's slept ticks equal n, capped at one day. With early wakes the fake returns after each
// tick and Pause must wait again, so only pauses up to 100 run that way.
TEST_F(TickTimerTest, PauseEndsAtTheNthBoundary) {
  struct Case {
    uint32_t start;
    int32_t n;
    int64_t slept;
    uint32_t end;
  };
  const std::vector<Case> cases = {
      {100, 1, 1, 101},
      {100, 18, 18, 118},
      {100, 36, 36, 136},
      {TICKS_PER_DAY - 5, 18, 18, 13},  // across midnight
      {100, TICKS_PER_DAY - 1, TICKS_PER_DAY - 1, 99},
      {100, TICKS_PER_DAY, TICKS_PER_DAY, 100},  // a full day ends, a day later
      {100, std::numeric_limits<int32_t>::max(), TICKS_PER_DAY, 100},
  };
  for (bool early : {false, true}) {
    for (const auto& c : cases) {
      if (early && c.n > 100) continue;
      SCOPED_TRACE(::testing::Message()
                   << "pause " << c.n << " from " << c.start << (early ? ", waking early" : ""));
      waits.tick = c.start;
      waits.slept = 0;
      waits.waits = 0;
      waits.wakeAfterOneTick = early;
      ticks.Pause(c.n);
      EXPECT_EQ(waits.slept, c.slept);
      EXPECT_EQ(ticks.Now(), static_cast<int32_t>(c.end));
      // One wait a pause when nothing wakes it: the wait does not spin.
      if (!early && c.n < TICKS_PER_DAY) {
        EXPECT_EQ(waits.waits, 1);
      }
    }
  }
}

// A pause of 0 or less returns before reading the time or sleeping.
TEST_F(TickTimerTest, PauseOfNothingReturnsWithoutReadingTicks) {
  for (int32_t n : {0, -1, std::numeric_limits<int32_t>::min()}) {
    waits.reads = 0;
    ticks.Pause(n);
    EXPECT_EQ(waits.reads, 0) << n;
    EXPECT_EQ(waits.slept, 0) << n;
  }
}

// MonotonicTicksAt floors to whole ticks: 1 s is 18.2 ticks, so 18. MonotonicTickInstant gives a
// tick's first nanosecond, so the nanosecond before it belongs to the previous tick.
TEST(TickTimerMonotonic, TickScale) {
  struct Case {
    time_t sec;
    long nsec;
    int64_t tick;
  };
  const std::vector<Case> cases = {
      {0, 0, 0},
      {0, 54925373, 0},  // 92 s / 1675 = 54.92537313 ms
      {0, 54925374, 1},
      {1, 0, 18},
      {91, 999999999, 1674},
      {92, 0, 1675},
      {92 * 1000000000LL, 0, 1675 * 1000000000LL},  // some 2900 years of uptime
  };
  for (const auto& c : cases) {
    timespec t{c.sec, c.nsec};
    EXPECT_EQ(MonotonicTicksAt(t), c.tick) << c.sec << "." << c.nsec;
  }
  const std::vector<int64_t> boundaries = {0,    1,    17,        1674,
                                           1675, 1676, 123456789, int64_t{1675} * 1000000000};
  for (int64_t tick : boundaries) {
    timespec at = MonotonicTickInstant(tick);
    EXPECT_EQ(MonotonicTicksAt(at), tick);
    if (tick > 0) {
      timespec before = at;
      if (before.tv_nsec == 0) {
        before.tv_sec -= 1;
        before.tv_nsec = 999999999;
      } else {
        before.tv_nsec -= 1;
      }
      EXPECT_EQ(MonotonicTicksAt(before), tick - 1) << "just before tick " << tick;
    }
  }
}

// Runs on the real clock, records each wait's deadline and wake conditions, and reports a key at
// once.
class RecordingWaits : public Waits {
 public:
  int calls = 0;
  timespec deadline{};
  WakeOn on;
  timespec Now() override {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
  }
  Wake WaitUntil(const timespec& d, const WakeOn& what) override {
    ++calls;
    deadline = d;
    on = what;
    return Wake::Key;
  }
};

// TicksAtTimeOfDay truncates the same way: 46800 s is 852065.2 ticks. Sleep(18) makes one wait
// whose deadline lies on a tick boundary 18 ticks after the count at the call, and it returns the
// Wake the waits gave.
TEST(TickTimerMonotonic, CountStartsAtTheTimeOfDayAndSleepsOnceToABoundary) {
  RecordingWaits waits;
  const int32_t oneOClock = 852065;  // 46800 s at 1675 ticks in 92 s
  EXPECT_EQ(TicksAtTimeOfDay(13, 0, 0, 0), oneOClock);
  EXPECT_EQ(TicksAtTimeOfDay(0, 0, 1, 0), 18);
  Ticks ticks(waits, oneOClock);
  int32_t now = ticks.Now();
  EXPECT_GE(now, oneOClock);
  EXPECT_LE(now, oneOClock + 2);  // a little real time passes

  int64_t before = MonotonicTicksAt(waits.Now());
  EXPECT_EQ(ticks.Sleep(18, WakeOn::Key()), Wake::Key);  // what the waits said
  int64_t after = MonotonicTicksAt(waits.Now());
  ASSERT_EQ(waits.calls, 1);
  EXPECT_TRUE(waits.on.key);
  int64_t target = MonotonicTicksAt(waits.deadline);
  EXPECT_GE(target, before + 18);
  EXPECT_LE(target, after + 18);
  EXPECT_EQ(waits.deadline.tv_sec, MonotonicTickInstant(target).tv_sec);
  EXPECT_EQ(waits.deadline.tv_nsec, MonotonicTickInstant(target).tv_nsec);

  ticks.Sleep(0, WakeOn{});  // never a sleep that ends before it starts
  EXPECT_EQ(waits.calls, 2);
  EXPECT_FALSE(waits.on.key);
  EXPECT_GT(MonotonicTicksAt(waits.deadline), before);
}

}  // namespace
}  // namespace zv
