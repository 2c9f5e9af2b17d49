#include "platform/waits.h"

#ifdef _WIN32
#include "platform/console_control.h"
#else
#include <poll.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/signals.h"

namespace zv {

timespec Waits::Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

namespace {

int64_t NanosecondsLeft(const timespec& now, const timespec& deadline) {
  return (int64_t{deadline.tv_sec} - now.tv_sec) * 1000000000 + (deadline.tv_nsec - now.tv_nsec);
}

class Plain : public Waits {
 public:
#ifdef _WIN32
  Wake WaitUntil(const timespec& deadline, const WakeOn& on) override {
    std::vector<HANDLE> handles{InterruptWakeEvent()};
    handles.insert(handles.end(), on.readable.begin(), on.readable.end());
    for (;;) {
      if (PendingInterrupt()) return Wake::Signal;
      const int64_t leftNs = NanosecondsLeft(Now(), deadline);
      if (leftNs <= 0) return Wake::Deadline;
      // Rounded up: a wait that ended just before the deadline would be
      // started again with nothing left.
      const auto ms =
          static_cast<DWORD>(std::min<int64_t>((leftNs + 999999) / 1000000, 0x7FFFFFFF));
      const DWORD r =
          WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, ms);
      if (r == WAIT_TIMEOUT) continue;
      if (r == WAIT_OBJECT_0) return Wake::Signal;
      if (r > WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + handles.size()) return Wake::Readable;
      Sleep(ms);  // the wait itself failed: never spin
      return Wake::Deadline;
    }
  }
#else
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
#endif
};

}  // namespace

Waits& PlainWaits() {
  static Plain waits;
  return waits;
}

}  // namespace zv
