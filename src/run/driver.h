#pragma once
// The program's only thread of control: start-up in a fixed order, then the
// once-a-second run loop. Every way out is a termination path.
#include <string_view>

#include "run/timer_run.h"

namespace zv {

// `shownDir`: see TimerRun.
[[noreturn]] void RunTimer(const RunEnv& env, std::string_view shownDir = "");

// The steps of start-up, up to the run loop.
void StartUp(TimerRun& run);
// One pass of the run loop: a key, the due check, the clock, the abort
// semaphore, the pause.
void RunPass(TimerRun& run);

}  // namespace zv
