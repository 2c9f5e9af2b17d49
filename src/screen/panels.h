#pragma once
// The pop-up panels over the main window: the last event, the function-key
// errorlevels and a short help of the Alt keys. Each saves the screen, waits
// up to five seconds for a key, consumes it whole and puts the screen back.

#include "support/tick_timer.h"

namespace zv {

// The wait is on `ticks`.
void ShowLastEventPanel(Ticks& ticks);
void ShowFunctionKeysPanel(Ticks& ticks);
void ShowAltKeysPanel(Ticks& ticks);

}  // namespace zv
