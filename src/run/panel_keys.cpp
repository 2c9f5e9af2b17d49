#include "run/panel_keys.h"

#include <array>
#include <cstdint>
#include <optional>

#include "console/console.h"
#include "platform/signals.h"
#include "schedule/due_check.h"
#include "screen/panels.h"
#include "settings/settings.h"

namespace zv {
namespace {

// Waits for a key or about five seconds, consumes the key whole, and gives
// the main window back as it was.
void WaitAndClose(Console& console, Ticks& ticks, const ScreenCells& under) {
  TickTimer timer;
  ticks.StartTimer(timer, SecondsToTicks(5));
  // Sleep between checks (the sleep ends at once when a key arrives) rather
  // than spin on the tick count.
  while (!console.KeyWaiting() && !ticks.Expired(timer) && !PendingInterrupt())
    ticks.Sleep(ticks.Remaining(timer), WakeOn::Key());
  if (console.KeyWaiting()) {
    // An extended key is a 0 and its scan code; leaving the scan code would
    // hand the run loop a key nobody pressed (';' for F1).
    if (console.ReadKey() == 0) console.ReadKey();
  }
  ClosePanel(console, under);
}

}  // namespace

void ShowLastEventPanel(Console& console, Ticks& ticks, const WorkDir& dir,
                        const FileReader& reader) {
  const LastEventRecord record = ReadLastEvent(dir, reader);
  WaitAndClose(console, ticks, OpenLastEventPanel(console, record));
}

void ShowFunctionKeysPanel(Console& console, Ticks& ticks, const WorkDir& dir,
                           const FileReader& reader) {
  // Read afresh each time: the panel shows the file as it is now, not as
  // the run read it at start.
  const FunctionKeysNow keys = ReadFunctionKeysNow(dir, reader);
  if (!keys.opened) return;
  std::optional<std::array<int16_t, 10>> values;
  if (!keys.readFailed) values = keys.values;
  WaitAndClose(console, ticks, OpenFunctionKeysPanel(console, values));
}

void ShowAltKeysPanel(Console& console, Ticks& ticks) {
  WaitAndClose(console, ticks, OpenAltKeysPanel(console));
}

}  // namespace zv
