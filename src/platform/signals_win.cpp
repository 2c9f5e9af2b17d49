// The interrupts of a Windows console program: Ctrl-C, Ctrl-Break and the
// closing of its window (or the end of the session). The console's control
// handler runs on a thread of its own; like a signal handler it only notes
// the interrupt and wakes the waiter, and the run ends through its clean-up
// on the program's own thread.
#include <atomic>
#include <csignal>

#include "platform/console_control.h"
#include "platform/signals.h"
#include "text/exit_codes.h"

namespace zv {

namespace {

// What each interrupt is called in the run: Ctrl-C is SIGINT as with the C
// runtime; the closing window stands in for SIGTERM.
constexpr int CTRL_C = SIGINT;
constexpr int CTRL_BREAK = SIGBREAK;
constexpr int CLOSE = SIGTERM;

std::atomic<int> gInterrupt{0};
HANDLE gWake = nullptr;
HANDLE gCleanedUp = nullptr;

// Windows ends the process once the handler returns from a close, and at
// the latest about five seconds after the close: the run gets most of that
// time to clean up and end the process itself.
constexpr DWORD CLOSE_GRACE_MS = 4500;

BOOL WINAPI OnControl(DWORD type) {
  int sig = 0;
  switch (type) {
    case CTRL_C_EVENT: sig = CTRL_C; break;
    case CTRL_BREAK_EVENT: sig = CTRL_BREAK; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: sig = CLOSE; break;
    default: return FALSE;
  }
  // The first one decides how the process ends.
  int none = 0;
  gInterrupt.compare_exchange_strong(none, sig);
  WakeFromSignalHandler();
  if (sig == CLOSE) WaitForSingleObject(gCleanedUp, CLOSE_GRACE_MS);
  return TRUE;
}

}  // namespace

void InstallInterruptHandlers() {
  if (gWake) return;
  gWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  gCleanedUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

int PendingInterrupt() { return gInterrupt.load(); }

void SetPendingInterrupt(int sig) { gInterrupt.store(sig); }

const char* SignalName(int sig) {
  switch (sig) {
    case CTRL_C: return "Ctrl-C";
    case CTRL_BREAK: return "Ctrl-Break";
    case CLOSE: return "closing the console";
    default: return "an interrupt";
  }
}

// Nothing to poll on Windows: the waiter waits on the event instead.
int SignalWakeFd() { return -1; }

void WakeFromSignalHandler() {
  if (gWake) SetEvent(gWake);
}

void DrainSignalWake() {
  if (gWake) ResetEvent(gWake);
}

HANDLE InterruptWakeEvent() {
  InstallInterruptHandlers();
  return gWake;
}

void EndBySignal(int /*sig*/) {
  // A close may let the system end the process now.
  if (gCleanedUp) SetEvent(gCleanedUp);
  ExitProcess(WINDOWS_INTERRUPTED_EXIT);
}

}  // namespace zv
