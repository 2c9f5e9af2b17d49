#include "support/waits.h"

#include "support/signals.h"

namespace zv {

namespace {

class Plain : public Waits {
 public:
  timespec Now() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
  }
  Wake WaitUntil(const timespec& deadline, const WakeOn& /*on*/) override {
    // A signal ends the sleep early; the caller re-checks its countdown and
    // waits again, so EINTR needs no loop here.
    if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0)
      return Wake::Signal;
    return PendingInterrupt() ? Wake::Signal : Wake::Deadline;
  }
};

}  // namespace

Waits& PlainWaits() {
  static Plain waits;
  return waits;
}

}  // namespace zv
