#pragma once
// The tick count (18.2 a second, since midnight), countdowns on it, and
// pauses that sleep until a tick boundary instead of spinning.
#include <cstdint>
#include <ctime>

#include "platform/waits.h"

namespace zv {

constexpr int32_t TICKS_PER_DAY = 1573040;

struct TickTimer {
  int32_t startTick = 0;
  int32_t endTick = 0;
};

// The tick scale of the monotonic clock itself, not reduced to a day: the
// count at a CLOCK_MONOTONIC instant, and the instant at which a count begins.
int64_t MonotonicTicksAt(const timespec& t);
timespec MonotonicTickInstant(int64_t tick);

// The tick count at a time of day.
int32_t TicksAtTimeOfDay(int hour, int minute, int second, int hundredths);

int32_t SecondsToTicks(int32_t seconds);

// One run's tick count: 1675 ticks every 92 seconds of the Waits' monotonic
// time, counted from the tick of day given at construction. It sleeps
// through those Waits.
class Ticks {
 public:
  Ticks(Waits& waits, int32_t tickOfDayNow);

  // Ticks since midnight, 0 .. TICKS_PER_DAY - 1.
  int32_t Now();

  // Lengths above TICKS_PER_DAY are cut to it. A countdown of exactly a full
  // day never reports expired: it cannot tell its end from its start.
  int32_t StartTimer(TickTimer& timer, int32_t ticks);
  bool Expired(TickTimer timer);
  // Ticks left before the countdown runs out (0 once it has).
  int32_t Remaining(TickTimer timer);

  // Waits until `ticks` more tick boundaries have passed (at least one), or
  // earlier for what `on` names or a signal; says why it returned.
  Wake Sleep(int32_t ticks, const WakeOn& on);
  // Returns at the n-th tick boundary after the call (at once for n <= 0);
  // a pause of a full day or more lasts one day. An interrupting signal ends
  // it early.
  void Pause(int32_t ticks);

  Waits& waits() { return waits_; }

 private:
  Waits& waits_;
  int64_t offset_;  // tick of day minus the monotonic tick count
};

}  // namespace zv
