// The interrupts of a Windows console program: Ctrl-C, Ctrl-Break and the
// closing of its window (or the end of the session). The console's control
// handler runs on a thread of its own; like a signal handler it only notes
// the interrupt and wakes the waiter, and the run ends through its clean-up
// on the program's own thread.
#include "support/signals.h"

#include <atomic>
#include <csignal>

#include "support/win/console_control.h"

namespace zv {

namespace {

// What each interrupt is called in the run: Ctrl-C is SIGINT as with the C
// runtime; the closing window stands in for SIGTERM.
constexpr int kCtrlC = SIGINT;
constexpr int kCtrlBreak = SIGBREAK;
constexpr int kClose = SIGTERM;

std::atomic<int> gInterrupt{0};
HANDLE gWake = nullptr;
HANDLE gCleanedUp = nullptr;

// Windows ends the process once the handler returns from a close, and at
// the latest about five seconds after the close: the run gets most of that
// time to clean up and end the process itself.
constexpr DWORD kCloseGraceMs = 4500;

BOOL WINAPI OnControl(DWORD type) {
  int sig = 0;
  switch (type) {
    case CTRL_C_EVENT: sig = kCtrlC; break;
    case CTRL_BREAK_EVENT: sig = kCtrlBreak; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: sig = kClose; break;
    default: return FALSE;
  }
  // The first one decides how the process ends.
  int none = 0;
  gInterrupt.compare_exchange_strong(none, sig);
  WakeFromSignalHandler();
  if (sig == kClose) WaitForSingleObject(gCleanedUp, kCloseGraceMs);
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
    case kCtrlC: return "Ctrl-C";
    case kCtrlBreak: return "Ctrl-Break";
    case kClose: return "closing the console";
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
  // A close may let the system end the process now; the code is the one
  // Windows gives a console program that Ctrl-C ends (STATUS_CONTROL_C_EXIT).
  if (gCleanedUp) SetEvent(gCleanedUp);
  ExitProcess(0xC000013AU);
}

}  // namespace zv
