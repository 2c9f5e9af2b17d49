#pragma once
// Where the program sleeps. The tick timer decides how long; the waiter
// decides how: the terminal's waiter also wakes for keys, signals and
// resizes, and sends the screen before it sleeps.
#include <ctime>

namespace zv {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Sleeps until the CLOCK_MONOTONIC instant `deadline`, or earlier when
  // `wakeOnKey` is set and input arrives, or when a signal needs handling.
  // Callers re-check their own condition after every return.
  virtual void WaitUntil(const timespec& deadline, bool wakeOnKey) = 0;
};

// A waiter that only sleeps (no terminal).
Waiter& PlainWaiter();

}  // namespace zv
