#pragma once
// ZVWAIT.SEM tells other programs that the timer waits; a ZVABORT.<n> file
// from another program ends the wait with errorlevel n.
#include <cstdint>
#include <string>
#include <string_view>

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

// The number at the start of the extension of an abort semaphore's name (an
// optional sign, then digits); 999 when there is none. Numbers far outside
// 0..255 stick at the int16 limits, so they stay illegal.
int16_t AbortNumberOfName(std::string_view name);

}  // namespace zv
