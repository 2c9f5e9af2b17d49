#pragma once
// Ctrl-C, Ctrl-Break and the closing of the console window, the Windows
// counterparts of the signals that end the program on POSIX. The console's
// control handler runs on a thread of its own; it only notes what came and
// wakes the waiter, which ends the run on the program's own thread.
#include "support/win/windows.h"

namespace zv {

enum class InterruptKind { None, CtrlC, CtrlBreak, Close };

// Installs the control handler (once).
void StartInterruptHandling();
// Signalled when an interrupt has come; the waiter sleeps on it.
HANDLE InterruptEvent();
InterruptKind PendingInterrupt();
// The exit code of a process ended by the interrupt: what Windows gives a
// console program that Ctrl-C or the closing window ends.
UINT InterruptExitCode(InterruptKind kind);
// The run has cleaned up: a close may let the system end the process.
void InterruptDone();

}  // namespace zv
