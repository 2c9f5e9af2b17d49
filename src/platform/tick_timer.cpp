#include "platform/tick_timer.h"

#include <algorithm>
#include <limits>

#include "platform/signals.h"

namespace zv {

namespace {

constexpr int64_t TICKS_PER_PERIOD = 1675;  // ticks in one period of 92 seconds
constexpr int64_t PERIOD_SECONDS = 92;
constexpr int64_t NS_PER_SECOND = 1000000000;

int64_t FloorMod(int64_t a, int64_t b) {
  int64_t r = a % b;
  return r < 0 ? r + b : r;
}

}  // namespace

int64_t MonotonicTicksAt(const timespec& t) {
  // Whole periods of 92 seconds first, so that nothing overflows however long
  // the machine has been up.
  int64_t restSeconds = FloorMod(t.tv_sec, PERIOD_SECONDS);
  int64_t periods = (t.tv_sec - restSeconds) / PERIOD_SECONDS;
  int64_t restNs = restSeconds * NS_PER_SECOND + t.tv_nsec;
  return periods * TICKS_PER_PERIOD + restNs * TICKS_PER_PERIOD / (PERIOD_SECONDS * NS_PER_SECOND);
}

timespec MonotonicTickInstant(int64_t tick) {
  int64_t periods = (tick - FloorMod(tick, TICKS_PER_PERIOD)) / TICKS_PER_PERIOD;
  int64_t rest = FloorMod(tick, TICKS_PER_PERIOD);
  // The first nanosecond at which the count has reached `tick`.
  int64_t restNs =
      (rest * PERIOD_SECONDS * NS_PER_SECOND + TICKS_PER_PERIOD - 1) / TICKS_PER_PERIOD;
  timespec out{};
  out.tv_sec = static_cast<time_t>(periods * PERIOD_SECONDS + restNs / NS_PER_SECOND);
  out.tv_nsec = static_cast<long>(restNs % NS_PER_SECOND);
  return out;
}

int32_t TicksAtTimeOfDay(int hour, int minute, int second, int hundredths) {
  const int64_t centiseconds = ((int64_t{hour} * 60 + minute) * 60 + second) * 100 + hundredths;
  return static_cast<int32_t>(
      FloorMod(centiseconds * TICKS_PER_PERIOD / (PERIOD_SECONDS * 100), TICKS_PER_DAY));
}

Ticks::Ticks(Waits& waits, int32_t tickOfDayNow)
    : waits_(waits), offset_(tickOfDayNow - MonotonicTicksAt(waits.Now())) {}

int32_t Ticks::Now() {
  return static_cast<int32_t>(FloorMod(offset_ + MonotonicTicksAt(waits_.Now()), TICKS_PER_DAY));
}

Wake Ticks::Sleep(int32_t ticks, const WakeOn& on) {
  // One wake-up at the boundary the caller is waiting for, instead of a poll
  // of the count.
  const int64_t target = MonotonicTicksAt(waits_.Now()) + std::max<int32_t>(ticks, 1);
  return waits_.WaitUntil(MonotonicTickInstant(target), on);
}

int32_t SecondsToTicks(int32_t seconds) {
  // Widened: a long time must not wrap into a short or negative one.
  int64_t ticks = int64_t{seconds} * TICKS_PER_PERIOD / PERIOD_SECONDS;
  return static_cast<int32_t>(std::clamp<int64_t>(ticks, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t Ticks::StartTimer(TickTimer& timer, int32_t ticks) {
  if (ticks > TICKS_PER_DAY) ticks = TICKS_PER_DAY;
  timer.startTick = Now();
  // startTick is never negative, so even the most negative length cannot
  // overflow here.
  timer.endTick = timer.startTick + ticks;
  return timer.endTick;
}

bool Ticks::Expired(TickTimer timer) {
  int32_t now = Now();
  if (now >= timer.endTick) return true;
  if (now >= timer.startTick) return false;
  // Midnight has passed since the start.
  return int64_t{now} + TICKS_PER_DAY >= timer.endTick;
}

int32_t Ticks::Remaining(TickTimer timer) {
  int32_t now = Now();
  if (now >= timer.endTick) return 0;
  int64_t left = now >= timer.startTick ? int64_t{timer.endTick} - now
                                        : int64_t{timer.endTick} - (int64_t{now} + TICKS_PER_DAY);
  return left > 0 ? static_cast<int32_t>(left) : 0;
}

void Ticks::Pause(int32_t ticks) {
  if (ticks <= 0) return;
  if (ticks >= TICKS_PER_DAY) {
    // A full-day countdown would never end; a day less one tick and then one
    // more ends at the same boundary.
    Pause(TICKS_PER_DAY - 1);
    Pause(1);
    return;
  }
  TickTimer timer;
  StartTimer(timer, ticks);
  // An interrupting signal ends the pause: the run is to end within a
  // second, and a closing pause still ends with its own path's code.
  while (!Expired(timer) && !PendingInterrupt()) Sleep(Remaining(timer), WakeOn{});
}

}  // namespace zv
