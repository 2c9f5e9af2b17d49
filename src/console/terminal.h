#pragma once
// The real terminal behind the console: raw keyboard, ANSI output of what
// changed, and the waits that sleep until a deadline, a key or a signal.
#include <memory>

#include "console/console.h"
#include "platform/waits.h"

namespace zv {

// Takes over the terminal and returns the backend for the console to draw
// on. With
// stdin and stdout both terminals: raw keyboard (Ctrl-C still interrupts)
// and drawing; with only stdout a terminal: drawing, no keys; else a backend
// that draws nothing, reads no keys and writes notices to stderr. Signals
// that end or stop the process leave the terminal as it was found. Later
// calls return the same backend.
ConsoleBackend& StartTerminal();

// Waits that send `console`'s screen, then wait until the deadline, a key,
// a descriptor (when asked for) or a signal; they handle resizes, suspend
// and resume, showing the console again after them.
std::unique_ptr<Waits> MakeTerminalWaits(Console& console);

// Gives the terminal back exactly as found (modes, colours, cursor shown);
// the console's last screen is to be flushed first. Idempotent.
void StopTerminal();

}  // namespace zv
