#pragma once
// The Alt-E, Alt-F and Alt-H panels as the run shows them: the data read
// now, the panel drawn over the window, a wait of up to five seconds for a
// key, which is consumed whole, and the window given back as it was.
#include "console/console.h"
#include "dos/text_file.h"
#include "platform/tick_timer.h"

namespace zv {

// The wait is on `ticks`; the files of `dir` are read through `reader`.
void ShowLastEventPanel(Console& console, Ticks& ticks, const WorkDir& dir,
                        const FileReader& reader);
// Nothing is shown while ZVTIMER.INI cannot be opened.
void ShowFunctionKeysPanel(Console& console, Ticks& ticks, const WorkDir& dir,
                           const FileReader& reader);
void ShowAltKeysPanel(Console& console, Ticks& ticks);

}  // namespace zv
