#pragma once
// What a run tells the service manager that started it, when one did: that
// it waits, and for which event, whenever its plan is made; and how it
// ended, as it ends. Never that it is stopping: a timer ends at every event,
// and a manager that hears every process of a service (the example loop's
// unit) would take that for the whole loop stopping.
#include <string_view>

#include "run/timer_run.h"

namespace zv {

// "READY=1" and "STATUS=Waiting for <subject> at <day> <HH:MM> (exit
// <code>)" for the run's next event. Called whenever the plan is made.
void TellPlan(const TimerRun& run);

// "STATUS=" and the closing message, without its framing blanks.
void TellEnding(const TimerRun& run, std::string_view message);

}  // namespace zv
