// POSIX: a sleep on the monotonic clock, or ppoll beside the signals'
// self-pipe when descriptors are watched.
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/signals.h"
#include "testing/plain_waits.h"

namespace zv::testing {
namespace {

int64_t NanosecondsLeft(const timespec& now, const timespec& deadline) {
  return (int64_t{deadline.tv_sec} - now.tv_sec) * 1000000000 + (deadline.tv_nsec - now.tv_nsec);
}

class Plain : public Waits {
 public:
  Wake WaitUntil(const timespec& deadline, const WakeOn& on) override {
    if (on.readable.empty()) {
      // A signal ends the sleep early; the caller re-checks its countdown
      // and waits again, so EINTR needs no loop here.
      if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0)
        return Wake::Signal;
      return PendingInterrupt() ? Wake::Signal : Wake::Deadline;
    }
    std::vector<pollfd> fds{{SignalWakeFd(), POLLIN, 0}};
    for (WaitObject fd : on.readable) fds.push_back({fd, POLLIN, 0});
    for (;;) {
      if (PendingInterrupt()) return Wake::Signal;
      const int64_t leftNs = NanosecondsLeft(Now(), deadline);
      if (leftNs <= 0) return Wake::Deadline;
      const timespec left{static_cast<time_t>(leftNs / 1000000000),
                          static_cast<long>(leftNs % 1000000000)};
      const int r = ppoll(fds.data(), fds.size(), &left, nullptr);
      if (r < 0) {
        if (errno == EINTR) return Wake::Signal;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);  // never spin
        return Wake::Deadline;
      }
      if (r == 0) continue;  // the loop checks the deadline itself
      if (fds[0].revents) {
        DrainSignalWake();
        return Wake::Signal;
      }
      return Wake::Readable;
    }
  }
};

}  // namespace

Waits& PlainWaits() {
  static Plain waits;
  return waits;
}

}  // namespace zv::testing
