#include "platform/wall_wait.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/directory_watch.h"
#include "platform/tick_timer.h"
#include "platform/wait_object.h"
#include "platform/waits.h"
#include "platform/wall_alarm.h"

namespace zv {

namespace {

constexpr int64_t NS_PER_SECOND = 1000000000;
constexpr int64_t NS_PER_HUNDREDTH = 10000000;
// With the alarm, the monotonic limit of a wait goes this far past the
// moment: the alarm rings first where it works, and where it does not (or
// where the wall clock moved without telling) the moment is still noticed
// this late. Without it, the limit is the moment itself, a little late
// rather than early: a wall-clock reading has only hundredths.
constexpr int64_t BACKSTOP_NS = 20000000;
constexpr int64_t ROUNDING_NS = 2000000;
// A ring this far before the moment by the clock the program reads means
// that the alarm and that clock disagree (a clock faked for the program
// alone); a ring just before it is the hundredths of the reading.
constexpr int64_t EARLY_RING_NS = 2 * NS_PER_HUNDREDTH;
int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * NS_PER_SECOND + t.tv_nsec; }

timespec Instant(int64_t ns) {
  return timespec{static_cast<time_t>(ns / NS_PER_SECOND), static_cast<long>(ns % NS_PER_SECOND)};
}

class SystemWallWait : public WallWait {
 public:
  SystemWallWait(Waits& waits, WallClock& clock, const WorkDir& dir,
                 const std::vector<std::string>& prefixes, const std::vector<std::string>& files)
      : waits_(waits), clock_(clock), watch_(dir, prefixes, files) {}

  int64_t WallNs() { return clock_.Read().UnixNs(); }

  bool WatchesDirectory() const override {
    // A directory that went away gets no new names: nothing to look for.
    return watch_.state() == DirectoryWatch::State::Watching ||
           watch_.state() == DirectoryWatch::State::Gone;
  }

  WallWake Wait(int64_t unixNs, int32_t atMostTicks, bool wakeOnKey) override {
    const int64_t startMono = Nanoseconds(waits_.Now());
    const int64_t limitNs =
        atMostTicks > 0
            ? Nanoseconds(MonotonicTickInstant(MonotonicTicksAt(Instant(startMono)) + atMostTicks))
            : INT64_MAX;
    bool useAlarm = alarmTrusted_ && alarm_.ArmAt(unixNs);
    for (;;) {
      // The wall clock's distance to the moment, laid on the monotonic
      // clock, which sleeps cannot be cut short by.
      const int64_t monoNow = Nanoseconds(waits_.Now());
      const int64_t left = std::max<int64_t>(unixNs - WallNs(), 0);
      const int64_t deadline =
          std::min(monoNow + left + (useAlarm ? BACKSTOP_NS : ROUNDING_NS), limitNs);
      std::vector<WaitObject> objects;
      const WaitObject alarmObject = useAlarm ? alarm_.Object() : NO_WAIT_OBJECT;
      const WaitObject watchObject = watch_.Object();
      if (alarmObject != NO_WAIT_OBJECT) objects.push_back(alarmObject);
      if (watchObject != NO_WAIT_OBJECT) objects.push_back(watchObject);
      WakeOn on;
      on.key = wakeOnKey;
      on.readable = objects;
      switch (waits_.WaitUntil(Instant(deadline), on)) {
        case Wake::Deadline: return WallWake::Time;
        case Wake::Key: return WallWake::Key;
        case Wake::Signal: return WallWake::Signal;
        case Wake::Readable:
        case Wake::DirectoryChanged: break;
      }
      // Which of the two is ready is not told: each is asked, without
      // blocking.
      if (alarmObject != NO_WAIT_OBJECT) {
        switch (alarm_.Collect()) {
          case WallAlarm::Ring::ClockSet: return WallWake::ClockSet;
          case WallAlarm::Ring::None: break;
          case WallAlarm::Ring::Time: {
            const int64_t early = unixNs - WallNs();
            if (early <= 0) return WallWake::Time;
            // Rung before the moment by the program's clock: the rest is
            // slept on the monotonic clock, and if the two clocks disagree
            // by more than a reading's rounding, the alarm is not used again.
            if (early > EARLY_RING_NS) alarmTrusted_ = false;
            useAlarm = false;
            continue;
          }
        }
      }
      const DirectoryWatch::News news = watch_.Collect();
      if (news.named || news.saved || news.overflow || news.gone) return WallWake::Directory;
      // Only other names, other files' writes, or nothing: sleep on.
    }
  }

 private:
  Waits& waits_;
  WallClock& clock_;
  WallAlarm alarm_;
  DirectoryWatch watch_;
  bool alarmTrusted_ = true;
};

}  // namespace

std::unique_ptr<WallWait> MakeSystemWallWait(Waits& waits, WallClock& clock, const WorkDir& dir,
                                             const std::vector<std::string>& prefixes,
                                             const std::vector<std::string>& files) {
  return std::make_unique<SystemWallWait>(waits, clock, dir, prefixes, files);
}

}  // namespace zv
