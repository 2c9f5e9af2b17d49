#pragma once
// The one place the program waits. A run sleeps only through a Waits passed
// in to it; the tick count (tick_timer.h) decides how long, the Waits how.
// The terminal's Waits (console/terminal.h) also wakes for keys,
// sends the screen before it sleeps and handles resizes and job control;
// tests pass a fake whose time moves only while it is waited on.
#include <ctime>
#include <span>

#include "platform/wait_object.h"

namespace zv {

// Why a wait ended.
enum class Wake {
  Deadline,          // the deadline came
  Key,               // input arrived (asked for with WakeOn::key)
  Signal,            // a signal that needs handling (an interrupt, a resize)
  Readable,          // one of WakeOn::readable became ready
  DirectoryChanged,  // an entry of the working directory was added, removed or changed
};

// What may end a wait before its deadline, besides a signal (always).
struct WakeOn {
  bool key = false;
  // Descriptors that become readable (handles that become signalled on
  // Windows); the caller finds out which.
  std::span<const WaitObject> readable;
  bool directoryChange = false;

  static WakeOn Key() {
    WakeOn on;
    on.key = true;
    return on;
  }
};

class Waits {
 public:
  virtual ~Waits() = default;
  // Now, on the scale of CLOCK_MONOTONIC (the real waits all read that clock;
  // fakes keep their own).
  virtual timespec Now();
  // Waits until `deadline` (on the scale of Now) or until one of the things
  // `on` names happens, and says which. An implementation that cannot watch
  // something asked for waits for the deadline instead, so callers keep
  // their own periodic look (the run loop looks at the directory every
  // pass). A return before the deadline may be spurious: callers re-check
  // their own condition after every return.
  virtual Wake WaitUntil(const timespec& deadline, const WakeOn& on) = 0;
};

}  // namespace zv
