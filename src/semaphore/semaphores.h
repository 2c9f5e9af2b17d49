#pragma once
// ZVWAIT.SEM tells other programs that the timer waits; a ZVABORT.<n> file
// from another program ends the wait with errorlevel n.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/files.h"

namespace zv {

// false when the file cannot be created.
[[nodiscard]] bool CreateWaitSemaphore();
// A failure to delete is ignored.
void DeleteWaitSemaphore();

// The errorlevel of an abort semaphore whose extension holds no number in
// 0..255.
constexpr int16_t ILLEGAL_ABORT_VALUE = 3;

struct AbortSemaphore {
  std::string name;      // as the directory search reported it
  int16_t value = 0;     // the errorlevel to end with: 0..255, or ILLEGAL_ABORT_VALUE
  bool illegal = false;  // the extension held no number in 0..255
};
// The first abort semaphore of the current directory in sorted name order;
// nothing when there is none. Finding is not deleting.
std::optional<AbortSemaphore> FindAbortSemaphore();

// Deletes the abort semaphore found; false when it is still there (the
// failure is noted), which would end every later run at once as well.
[[nodiscard]] bool DeleteAbortSemaphore(const AbortSemaphore& found);

// One timer per directory: an exclusive lock on ZVTIMER.LCK in the working
// directory, held until the process ends (or the lock is released). A
// crashed timer's lock goes with its process.
LockResult LockWorkingDirectory();
bool WorkingDirectoryLocked();
void UnlockWorkingDirectory();

// The number at the start of the extension of an abort semaphore's name (an
// optional sign, then digits); 999 when there is none. Numbers far outside
// 0..255 stick at the int16 limits, so they stay illegal.
int16_t AbortNumberOfName(std::string_view name);

}  // namespace zv
