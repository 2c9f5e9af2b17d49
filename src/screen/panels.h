#pragma once
// The pop-up panels over the main window: the last event, the function-key
// errorlevels and a short help of the Alt keys. Each draws what it is given
// over the screen and hands back the screen under it, which ClosePanel puts
// back; the run decides how long a panel stays.
#include <array>
#include <cstdint>
#include <optional>

#include "console/console.h"
#include "schedule/due_check.h"

namespace zv {

// Each leaves the cursor on the panel's hint, in its colours; the cells
// returned are the whole screen as it was before.
ScreenCells OpenLastEventPanel(Console& console, const LastEventRecord& record);
// `values`: F1 to F10 as the file gives them; nothing when it could not be
// read.
ScreenCells OpenFunctionKeysPanel(Console& console,
                                  const std::optional<std::array<int16_t, 10>>& values);
ScreenCells OpenAltKeysPanel(Console& console);
// Puts the screen back as `under` holds it, with the main window's console
// state.
void ClosePanel(Console& console, const ScreenCells& under);

}  // namespace zv
