#pragma once
// The real terminal behind the console: raw keyboard, ANSI output of what
// changed, and the waits that sleep until a deadline, a key or a signal.
#include "support/console/console.h"
#include "support/waits.h"

namespace zv {

// Takes over the terminal and makes itself the console's backend. With
// stdin and stdout both terminals: raw keyboard (Ctrl-C still interrupts)
// and drawing; with only stdout a terminal: drawing, no keys; else a backend
// that draws nothing, reads no keys and writes notices to stderr. Signals
// that end or stop the process leave the terminal as it was found. Later
// calls return the same backend.
ConsoleBackend& StartTerminal();

// Sends the screen, then waits until the deadline, a key, a descriptor (when
// asked for) or a signal; handles resizes, suspend and resume.
Waits& TerminalWaits();

// Shows the last screen and gives the terminal back exactly as found
// (modes, colours, cursor shown). Idempotent.
void StopTerminal();

}  // namespace zv
