#pragma once
// The tick count (18.2 a second, since midnight), countdowns on it, and
// pauses that sleep until a tick boundary instead of spinning.
#include <cstdint>
#include <ctime>

namespace zv {

class Waiter;

constexpr int32_t TICKS_PER_DAY = 1573040;

struct TickTimer {
  int32_t startTick = 0;
  int32_t endTick = 0;
};

// The seam for elapsed time. The program counts ticks on the monotonic clock;
// tests advance ticks by hand.
class TickSource {
 public:
  virtual ~TickSource() = default;
  // Ticks since midnight, 0 .. TICKS_PER_DAY - 1.
  virtual uint32_t Ticks() = 0;
  // Sleeps until `ticks` more tick boundaries have passed, or earlier (a key
  // when `wakeOnKey`, a signal). Callers re-check their condition.
  virtual void Sleep(int32_t ticks, bool wakeOnKey) = 0;
};

// The program's tick source: 1675 ticks every 92 seconds of the monotonic
// clock, counted from the local time of day when it was made, sleeping
// through `waiter`.
TickSource& MonotonicTickSource(Waiter& waiter);

// The tick scale of the monotonic clock itself, not reduced to a day: the
// count at a CLOCK_MONOTONIC instant, and the instant at which a count begins.
int64_t MonotonicTicksAt(const timespec& t);
timespec MonotonicTickInstant(int64_t tick);

// nullptr: the monotonic tick source with the plain waiter.
void SetTickSource(TickSource* source);
TickSource& CurrentTickSource();

// The one-time start-up: binds the tick source (the monotonic one unless
// another was set). Later calls change nothing.
void StartSupport();
int32_t SecondsToTicks(int32_t seconds);
// Lengths above TICKS_PER_DAY are cut to it. A countdown of exactly a full
// day never reports expired: it cannot tell its end from its start.
int32_t StartTickTimer(TickTimer& timer, int32_t ticks);
bool TickTimerExpired(TickTimer timer);
// Ticks left before the countdown runs out (0 once it has).
int32_t TickTimerRemaining(TickTimer timer);
// Returns at the n-th tick boundary after the call (at once for n <= 0);
// a pause of a full day or more lasts one day. An interrupting signal ends
// it early.
void PauseTicks(int32_t ticks);

}  // namespace zv
