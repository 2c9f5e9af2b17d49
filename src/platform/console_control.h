#pragma once
// Windows only: what the console's control handler (Ctrl-C, Ctrl-Break,
// the closing window) gives the waiter besides the interrupt itself.
#include "platform/windows.h"

namespace zv {

// Signalled once for every interrupt; the waiter sleeps on it.
HANDLE InterruptWakeEvent();

}  // namespace zv
