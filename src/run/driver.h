#pragma once
// The program's only thread of control: start-up in a fixed order, then the
// once-a-second run loop, until a way out; the run returns it to main.
#include <string>

#include "run/start_up.h"
#include "run/termination.h"
#include "run/timer_run.h"

namespace zv {

// Runs the timer to its way out and carries that out (message, log,
// clean-up, pause, screen); what main does next.
Outcome RunTimer(const RunEnv& env);

// The steps of start-up, up to the run loop; the way out when one is taken.
MaybeEnding StartUp(TimerRun& run);
// Takes up the plan the start-up's steps made in `files`: the settings they
// read, and the event NEXTEVEN.DAT holds, kept and shown. false, with
// `failure` set and the run's plan left as it was, when the record cannot
// be read.
bool TakePlan(TimerRun& run, const StartUpFiles& files, FileFailure* failure);
// What a run without a window says of its plan: "waiting for ", the event
// as --list shows it and the time left, or "due at once: " and the event.
std::string PlanText(const TimerRun& run);
// One pass of the run loop: a key, the due check, the clock, the abort
// semaphore, the pause; the way out when one is taken.
MaybeEnding RunPass(TimerRun& run);

}  // namespace zv
