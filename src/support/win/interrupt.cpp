#include "support/win/interrupt.h"

#include <atomic>

namespace zv {
namespace {

std::atomic<int> gPending{static_cast<int>(InterruptKind::None)};
HANDLE gEvent = nullptr;
HANDLE gDone = nullptr;
bool gStarted = false;

// Windows ends the process once the handler returns from a close, and at
// the latest some five seconds after the close: the main thread gets most
// of that time to clean up and end the process itself.
constexpr DWORD kCloseGraceMs = 4500;

BOOL WINAPI OnControl(DWORD type) {
  InterruptKind kind;
  switch (type) {
    case CTRL_C_EVENT: kind = InterruptKind::CtrlC; break;
    case CTRL_BREAK_EVENT: kind = InterruptKind::CtrlBreak; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: kind = InterruptKind::Close; break;
    default: return FALSE;
  }
  int none = static_cast<int>(InterruptKind::None);
  gPending.compare_exchange_strong(none, static_cast<int>(kind));
  SetEvent(gEvent);
  if (kind == InterruptKind::Close) WaitForSingleObject(gDone, kCloseGraceMs);
  return TRUE;
}

}  // namespace

void StartInterruptHandling() {
  if (gStarted) return;
  gStarted = true;
  gEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  gDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

HANDLE InterruptEvent() {
  StartInterruptHandling();
  return gEvent;
}

InterruptKind PendingInterrupt() { return static_cast<InterruptKind>(gPending.load()); }

UINT InterruptExitCode(InterruptKind kind) {
  // STATUS_CONTROL_C_EXIT, as for a program that has no handler of its own.
  return kind == InterruptKind::None ? 0 : 0xC000013AU;
}

void InterruptDone() {
  if (gDone) SetEvent(gDone);
}

}  // namespace zv
