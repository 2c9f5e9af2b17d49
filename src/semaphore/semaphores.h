#pragma once
// ZVWAIT.SEM tells other programs that the timer waits; a ZVABORT.<n> file
// from another program ends the wait with errorlevel n.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/files.h"

namespace zv {

constexpr int16_t NO_SEMAPHORE = 9999;

// 0, or 5 when the file cannot be created.
int CreateWaitSemaphore();
// 0; a failure to delete is ignored.
int DeleteWaitSemaphore();
// NO_SEMAPHORE, or the abort value (0..255, or 3 for an illegal value).
int16_t CheckAbortSemaphore();
// 999 until a number is read from an abort semaphore's extension.
int16_t AbortValue();
// The name of the abort semaphore found, as the search reported it.
const std::string& FoundSemaphoreName();

// Deletes the abort semaphore found; false when it is still there (the
// failure is noted), which would end every later run at once as well.
bool DeleteFoundSemaphore();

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
