// Windows: a waitable timer due at an absolute system time. Windows moves
// such a timer with the system time, but tells nobody that the time was set.
#include "platform/wall_alarm.h"
#include "platform/windows.h"

namespace zv {

namespace {

// 100-nanosecond units from 1601-01-01 (FILETIME) to 1970-01-01.
constexpr int64_t UNIX_EPOCH_AS_FILE_TIME = 116444736000000000;

}  // namespace

WallAlarm::WallAlarm() {
  // Manual reset: it stays signalled until collected, like a readable
  // descriptor.
  HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
  object_ = timer ? timer : NO_WAIT_OBJECT;
}

WallAlarm::~WallAlarm() {
  if (object_) CloseHandle(object_);
}

bool WallAlarm::ReportsClockSet() { return false; }

bool WallAlarm::ArmAt(int64_t unixNs) {
  if (!object_) return false;
  LARGE_INTEGER due{};
  // A positive due time is absolute; one already passed rings at once.
  due.QuadPart = unixNs / 100 + UNIX_EPOCH_AS_FILE_TIME;
  if (due.QuadPart < 1) due.QuadPart = 1;
  return SetWaitableTimer(object_, &due, 0, nullptr, nullptr, FALSE) != 0;
}

WallAlarm::Ring WallAlarm::Collect() {
  if (!object_ || WaitForSingleObject(object_, 0) != WAIT_OBJECT_0) return Ring::None;
  // Quiet until armed again: a manual-reset timer stays signalled until it
  // is set anew, here a year ahead (negative: relative to now).
  LARGE_INTEGER later{};
  later.QuadPart = -int64_t{365} * 24 * 3600 * 10000000;
  SetWaitableTimer(object_, &later, 0, nullptr, nullptr, FALSE);
  return Ring::Time;
}

}  // namespace zv
