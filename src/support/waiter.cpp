#include "support/waiter.h"

namespace zv {

namespace {

class Plain : public Waiter {
 public:
  void WaitUntil(const timespec& deadline, bool /*wakeOnKey*/) override {
    // A signal ends the sleep early; the caller re-checks its countdown and
    // sleeps again, so EINTR needs no loop here.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
  }
};

}  // namespace

Waiter& PlainWaiter() {
  static Plain waiter;
  return waiter;
}

}  // namespace zv
