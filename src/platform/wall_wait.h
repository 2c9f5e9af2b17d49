#pragma once
// The run's wait between two passes: until a moment of the wall clock, a
// key, a signal, a new name in the working directory or a save of one of its
// watched files, or the wall clock being set, whichever comes first. Waiting for what happens
// instead of waking every second lets a waiting timer sleep for a minute at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {

class Waits;
class WallClock;
class WorkDir;

enum class WallWake {
  Time,    // the moment came (or the limit of ticks ran out)
  Key,     // input arrived
  Signal,  // a signal came
  // a name looked for appeared, a watched file was saved, changes were
  // lost, or the directory went away
  Directory,
  ClockSet,  // the wall clock was set (told at once only where the system tells)
};

// The seam: the system's wait in the program, a fake in tests.
class WallWait {
 public:
  virtual ~WallWait() = default;
  // Returns when the wall clock reaches `unixNs` (nanoseconds since 1970 on
  // the clock the program reads) or one of the other things happens; also
  // after `atMostTicks` ticks when that is above 0. Callers check for
  // themselves what has come.
  virtual WallWake Wait(int64_t unixNs, int32_t atMostTicks, bool wakeOnKey) = 0;
  // Whether a new name in the working directory, and a save of a watched
  // file, ends a wait. When not, the caller must look at the directory
  // itself, once a second.
  virtual bool WatchesDirectory() const = 0;
};

// The system's wait: sleeps in `waits` on an alarm set for the moment of
// `clock` (the host's wall clock) and on a watch of the directory `dir` for
// names beginning with one of `prefixes` and for saves of the `files`
// named. Neither is required: without the
// alarm the moment is awaited on the monotonic clock; where the directory
// cannot be watched (a network share, limits) WatchesDirectory says so.
std::unique_ptr<WallWait> MakeSystemWallWait(Waits& waits, WallClock& clock, const WorkDir& dir,
                                             const std::vector<std::string>& prefixes,
                                             const std::vector<std::string>& files = {});

}  // namespace zv
