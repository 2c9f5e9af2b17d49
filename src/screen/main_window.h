#pragma once
// The framed main window: title and clock in the top border, hints in the
// bottom border, the next-event, subject and message rows inside; drawn on
// the console each function is given.
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/clock.h"
#include "schedule/event_line.h"

namespace zv {

// A stored frame row: its two ends around `fillCount` fill characters (code
// page 437), then CR LF, which brings the cursor to column 1 of the next row
// without wrapping, as every window is one column wider than its frame.
std::string FrameRow(char left, char fill, char right, int fillCount);

void DrawMainWindow(Console& console);
// The clock field for the local time `now`.
void RefreshClock(Console& console, const DosDateTime& now);
void ShowClockField(Console& console, std::string_view clockText);
// "%d %s %02d:%02d": day of month, month abbreviation, hour, minute.
std::string FormatDateLabel(int day, int month, int hour, int minute);

void ShowNextEventRow(Console& console, std::string_view text);
void ShowSubjectRow(Console& console, std::string_view text);
// The two row texts of the announcement of an event.
std::string NextEventRowText(const Event& event);
std::string SubjectRowText(const Event& event);
// Shows `event` on the next-event and subject rows.
void ShowNextEvent(Console& console, const Event& event);
void ShowMessage(Console& console, std::string_view text);
// The message row emptied, without a notice (a window's row alone).
void ClearMessage(Console& console);
void RestoreScreen(Console& console);

}  // namespace zv
