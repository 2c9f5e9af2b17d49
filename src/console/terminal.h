#pragma once
// The real terminal behind the console: raw keyboard, ANSI output of what
// changed, and the waits that sleep until a deadline, a key or a signal.
#include <memory>

#include "console/console.h"
#include "platform/waits.h"

namespace zv {

// The terminal the process runs on, taken over while the object lives. With
// stdin and stdout both terminals: raw keyboard (Ctrl-C still interrupts)
// and drawing; with only stdout a terminal: drawing, no keys; else a
// backend that draws nothing, reads no keys and writes notices to stderr.
// A signal that stops the process gives the terminal back until it
// continues. The process has one terminal: one object at a time takes it;
// another may take it once the first has given it back.
class Terminal {
 public:
  Terminal();
  // Gives the terminal back (Stop).
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // What the console draws on and reads keys from.
  ConsoleBackend& backend();
  // Waits that send `console`'s screen, then wait until the deadline, a
  // key, a descriptor (when asked for) or a signal; they handle resizes,
  // suspend and resume, showing the console again after them. They wait on
  // this terminal, which must outlive them.
  std::unique_ptr<Waits> MakeWaits(Console& console);
  // Gives the terminal back exactly as found (modes, colours, cursor
  // shown); the console's last screen is to be flushed first. Idempotent.
  void Stop();

 private:
  class Impl;  // each platform's
  std::unique_ptr<Impl> impl_;
};

}  // namespace zv
