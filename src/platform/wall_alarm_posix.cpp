// Linux: a timerfd on CLOCK_REALTIME, armed for an absolute moment and
// cancelled by the kernel whenever the clock is set.
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/wall_alarm.h"

namespace zv {

namespace {

constexpr int64_t NS_PER_SECOND = 1000000000;

}  // namespace

WallAlarm::WallAlarm() { object_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC); }

WallAlarm::~WallAlarm() {
  if (object_ >= 0) ::close(object_);
}

bool WallAlarm::ReportsClockSet() { return true; }

bool WallAlarm::ArmAt(int64_t unixNs) {
  if (object_ < 0) return false;
  // A zero value would disarm the timer instead of ringing at once.
  if (unixNs < 1) unixNs = 1;
  itimerspec ringAt{};
  ringAt.it_value.tv_sec = static_cast<time_t>(unixNs / NS_PER_SECOND);
  ringAt.it_value.tv_nsec = static_cast<long>(unixNs % NS_PER_SECOND);
  return ::timerfd_settime(object_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &ringAt,
                           nullptr) == 0;
}

WallAlarm::Ring WallAlarm::Collect() {
  if (object_ < 0) return Ring::None;
  uint64_t expirations = 0;
  for (;;) {
    const ssize_t n = ::read(object_, &expirations, sizeof expirations);
    if (n == static_cast<ssize_t>(sizeof expirations)) return Ring::Time;
    if (n < 0 && errno == EINTR) continue;
    // The kernel cancelled the timer: the clock was set. It stays
    // cancelled, and quiet, until armed again.
    if (n < 0 && errno == ECANCELED) return Ring::ClockSet;
    return Ring::None;
  }
}

}  // namespace zv
