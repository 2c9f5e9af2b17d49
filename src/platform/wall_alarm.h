#pragma once
// An alarm set for a moment of the wall clock, not for a length of time: it
// rings when the wall clock reaches that moment, however the clock got
// there, and where the system tells, it also rings when the wall clock is set
// (by hand, by NTP, on resume from suspend).
#include <cstdint>

#include "platform/wait_object.h"

namespace zv {

class WallAlarm {
 public:
  enum class Ring {
    None,      // nothing yet
    Time,      // the moment has come
    ClockSet,  // the wall clock was set since the alarm was armed
  };

  WallAlarm();
  ~WallAlarm();
  WallAlarm(const WallAlarm&) = delete;
  WallAlarm& operator=(const WallAlarm&) = delete;

  // False where the system gives no such alarm: waits then go by the
  // monotonic clock alone.
  bool Available() const { return object_ != NO_WAIT_OBJECT; }
  // Whether a set clock is told (Linux); elsewhere it shows only within the
  // wait's own limit.
  static bool ReportsClockSet();

  // Rings at `unixNs`, nanoseconds since 1970-01-01 00:00 UTC on the host's
  // wall clock; a moment already passed rings at once. Re-arming replaces
  // the moment. False when the system refused (the alarm then stays quiet).
  bool ArmAt(int64_t unixNs);
  // Ready to be looked at (readable, signalled) when it rings.
  WaitObject Object() const { return object_; }
  // What made it ready; reading it quiets it until it is armed again.
  Ring Collect();

 private:
  WaitObject object_ = NO_WAIT_OBJECT;
};

}  // namespace zv
