#pragma once
// The program's only thread of control: start-up in a fixed order, then the
// once-a-second run loop, until a way out; the run returns it to main.
#include "run/termination.h"
#include "run/timer_run.h"

namespace zv {

// Runs the timer to its way out and carries that out (message, log,
// clean-up, pause, screen); what main does next.
Outcome RunTimer(const RunEnv& env);

// The steps of start-up, up to the run loop; the way out when one is taken.
MaybeEnding StartUp(TimerRun& run);
// One pass of the run loop: a key, the due check, the clock, the abort
// semaphore, the pause; the way out when one is taken.
MaybeEnding RunPass(TimerRun& run);

}  // namespace zv
