#include "support/tick_timer.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "support/dos/clock.h"
#include "support/signals.h"
#include "support/waiter.h"

namespace zv {

namespace {

constexpr int64_t TICKS_PER_PERIOD = 1675;  // ticks in one period of 92 seconds
constexpr int64_t PERIOD_SECONDS = 92;
constexpr int64_t NS_PER_SECOND = 1000000000;

int64_t FloorMod(int64_t a, int64_t b) {
  int64_t r = a % b;
  return r < 0 ? r + b : r;
}

timespec MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

class MonotonicTicks : public TickSource {
 public:
  explicit MonotonicTicks(Waiter& waiter) : waiter_(waiter) {
    // Start where the ticks since local midnight stand now.
    DosDateTime t = ReadDateTime();
    int64_t centiseconds = ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
    int64_t sinceMidnight = centiseconds * TICKS_PER_PERIOD / (PERIOD_SECONDS * 100);
    offset_ = FloorMod(sinceMidnight - MonotonicTicksAt(MonotonicNow()), TICKS_PER_DAY);
  }

  uint32_t Ticks() override {
    return static_cast<uint32_t>(
        FloorMod(offset_ + MonotonicTicksAt(MonotonicNow()), TICKS_PER_DAY));
  }

  // One wake-up at the boundary the caller is waiting for, instead of a poll
  // of the count.
  void Sleep(int32_t ticks, bool wakeOnKey) override {
    int64_t target = MonotonicTicksAt(MonotonicNow()) + std::max<int32_t>(ticks, 1);
    waiter_.WaitUntil(MonotonicTickInstant(target), wakeOnKey);
  }

  const Waiter* waiter() const { return &waiter_; }

 private:
  Waiter& waiter_;
  int64_t offset_ = 0;
};

std::vector<std::unique_ptr<MonotonicTicks>>& MonotonicSources() {
  static std::vector<std::unique_ptr<MonotonicTicks>> sources;
  return sources;
}

TickSource* tickSource = nullptr;
bool supportStarted = false;

int32_t ReadTicks() {
  // A source is trusted to count within a day; a count outside it would
  // break the midnight rule.
  return static_cast<int32_t>(CurrentTickSource().Ticks() % static_cast<uint32_t>(TICKS_PER_DAY));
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

TickSource& MonotonicTickSource(Waiter& waiter) {
  auto& sources = MonotonicSources();
  for (auto& s : sources)
    if (s->waiter() == &waiter) return *s;
  sources.push_back(std::make_unique<MonotonicTicks>(waiter));
  return *sources.back();
}

void SetTickSource(TickSource* source) { tickSource = source; }

TickSource& CurrentTickSource() {
  if (!tickSource) tickSource = &MonotonicTickSource(PlainWaiter());
  return *tickSource;
}

void StartSupport() {
  if (supportStarted) return;
  // File operations already fail with an error instead of asking anyone, so
  // the one thing to do is to fix the tick count's origin before the first
  // countdown.
  CurrentTickSource();
  supportStarted = true;
}

int32_t SecondsToTicks(int32_t seconds) {
  // Widened: a long time must not wrap into a short or negative one.
  int64_t ticks = int64_t{seconds} * TICKS_PER_PERIOD / PERIOD_SECONDS;
  return static_cast<int32_t>(std::clamp<int64_t>(ticks, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t StartTickTimer(TickTimer& timer, int32_t ticks) {
  if (ticks > TICKS_PER_DAY) ticks = TICKS_PER_DAY;
  timer.startTick = ReadTicks();
  // startTick is never negative, so even the most negative length cannot
  // overflow here.
  timer.endTick = timer.startTick + ticks;
  return timer.endTick;
}

bool TickTimerExpired(TickTimer timer) {
  int32_t now = ReadTicks();
  if (now >= timer.endTick) return true;
  if (now >= timer.startTick) return false;
  // Midnight has passed since the start.
  return int64_t{now} + TICKS_PER_DAY >= timer.endTick;
}

int32_t TickTimerRemaining(TickTimer timer) {
  int32_t now = ReadTicks();
  if (now >= timer.endTick) return 0;
  int64_t left = now >= timer.startTick ? int64_t{timer.endTick} - now
                                        : int64_t{timer.endTick} - (int64_t{now} + TICKS_PER_DAY);
  return left > 0 ? static_cast<int32_t>(left) : 0;
}

void PauseTicks(int32_t ticks) {
  if (ticks <= 0) return;
  if (ticks >= TICKS_PER_DAY) {
    // A full-day countdown would never end; a day less one tick and then one
    // more ends at the same boundary.
    PauseTicks(TICKS_PER_DAY - 1);
    PauseTicks(1);
    return;
  }
  TickTimer timer;
  StartTickTimer(timer, ticks);
  // An interrupting signal ends the pause: the run is to end within a
  // second, and a closing pause still ends with its own path's code.
  while (!TickTimerExpired(timer) && !PendingInterrupt())
    CurrentTickSource().Sleep(TickTimerRemaining(timer), false);
}

}  // namespace zv
