#pragma once
// ZVWAIT.SEM tells other programs that the timer waits; a ZVABORT.<n> file
// from another program ends the wait with errorlevel n.
#include <cstdint>
#include <string>

namespace zv {

constexpr int16_t NO_SEMAPHORE = 9999;

// 0, or 5 when the file cannot be created.
int CreateWaitSemaphore();
int DeleteWaitSemaphore();
// NO_SEMAPHORE, or the abort value (0..255, or 3 for an illegal value).
int16_t CheckAbortSemaphore();
int16_t AbortValue();
const std::string& FoundSemaphoreName();

}  // namespace zv
