#pragma once
// The tick count (18.2 a second, since midnight), countdowns on it, and
// pauses that sleep until a tick boundary instead of spinning.
#include <cstdint>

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

// nullptr: the monotonic tick source with the plain waiter.
void SetTickSource(TickSource* source);
TickSource& CurrentTickSource();

void StartSupport();
int32_t SecondsToTicks(int32_t seconds);
int32_t StartTickTimer(TickTimer& timer, int32_t ticks);
bool TickTimerExpired(TickTimer timer);
// Ticks left before the countdown runs out (0 once it has).
int32_t TickTimerRemaining(TickTimer timer);
void PauseTicks(int32_t ticks);

}  // namespace zv
