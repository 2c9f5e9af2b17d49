// Windows: a wait on the interrupts' event and the handles asked for.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/console_control.h"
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
};

}  // namespace

Waits& PlainWaits() {
  static Plain waits;
  return waits;
}

}  // namespace zv::testing
