#include "screen/panels.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "schedule/event_line.h"
#include "screen/main_window.h"
#include "settings/settings.h"
#include "support/console/console.h"
#include "support/console/utf8.h"
#include "support/decimal.h"
#include "support/dos/clock.h"
#include "support/dos/text_file.h"
#include "support/file_names.h"
#include "support/files.h"
#include "support/signals.h"
#include "support/tick_timer.h"

namespace zv {
namespace {

constexpr int BLUE = 1, LIGHT_GREY = 7;

constexpr char SHADOW_CHAR = '\xDB';
constexpr char HINT[] = " Press any key ";
constexpr char NO_LAST_EVENT[] = " No last event information available ";
// A record that is there but cannot be read is not the same as none: a
// missed forced event may hang on it.
constexpr char LAST_EVENT_UNREADABLE[] = " LASTEVEN.DAT could not be read ";
constexpr char SETTINGS_UNREADABLE[] = "Could not read ZVTIMER.INI\r\n";
constexpr char SHORTENING_SUFFIX[] = " ";
constexpr size_t LAST_EVENT_LIMIT = 50;
// Each key text has three columns; a longer one ends in this mark (a
// right-pointing double angle) in the third, so that the five lines keep
// their layout and the operator still sees that the value is out of range.
constexpr size_t KEY_TEXT_WIDTH = 3;
constexpr char CUT_MARK = '\xAF';

// One module-level copy of the whole screen: only one panel is ever open.
ScreenCells saveArea;

// Where a panel lies, in screen coordinates. The shadow window is one column
// left of the box window and one row lower; both are a column wider and a row
// taller than what is drawn in them, so that the CR LF ending each row
// neither wraps nor scrolls.
struct PanelGeometry {
  int boxLeft, boxTop;  // the box window's top-left corner
  int width, height;    // of the box as drawn
  const char* title;
  int titleCol;  // in the top border, relative to the box window
};

constexpr PanelGeometry LAST_EVENT{13, 11, 56, 5, " Last Event ", 25};
constexpr PanelGeometry FUNCTION_KEYS{39, 7, 30, 9, " Function keys ", 8};
constexpr PanelGeometry ALT_KEYS{39, 9, 30, 7, " Alt keys ", 10};

// The content windows of the two panels that write more than one line.
constexpr int CONTENT_LEFT = 42, CONTENT_RIGHT = 69, CONTENT_BOTTOM = 16;
constexpr int FUNCTION_KEYS_CONTENT_TOP = 9;
constexpr int ALT_KEYS_CONTENT_TOP = 10;

void SetBoxWindow(const PanelGeometry& g) {
  SetWindow(g.boxLeft, g.boxTop, g.boxLeft + g.width, g.boxTop + g.height);
  SetTextColor(BLUE);
  SetBackground(LIGHT_GREY);
}

// Saves the screen and draws shadow, box, title and hint.
void OpenPanel(const PanelGeometry& g) {
  SaveRect(1, 1, SCREEN_COLS, SCREEN_ROWS, saveArea.data());

  // The background stays the main window's blue, so the block characters
  // make solid blue cells.
  SetWindow(g.boxLeft - 1, g.boxTop + 1, g.boxLeft - 1 + g.width, g.boxTop + g.height + 1);
  SetTextColor(BLUE);
  const std::string shadowEdge = {SHADOW_CHAR, '\r', '\n'};
  for (int row = 1; row < g.height; ++row) ConsoleWrite(shadowEdge);
  ConsoleWrite(std::string(static_cast<size_t>(g.width), SHADOW_CHAR).append("\r\n"));

  SetBoxWindow(g);
  const int inner = g.width - 2;
  ConsoleWrite(FrameRow('\xC9', '\xCD', '\xBB', inner));
  for (int row = 2; row < g.height; ++row) ConsoleWrite(FrameRow('\xBA', ' ', '\xBA', inner));
  ConsoleWrite(FrameRow('\xC8', '\xCD', '\xBC', inner));

  SetTextColor(BLUE);
  GotoXY(g.titleCol, 1);
  ConsoleWrite(g.title);
  GotoXY(3, g.height);
  ConsoleWrite(HINT);
}

// Waits for a key or about five seconds, consumes the key whole, and gives
// the main window back as it was.
void ClosePanel(Ticks& ticks, const PanelGeometry& g) {
  GotoXY(3, g.height);

  TickTimer timer;
  ticks.StartTimer(timer, SecondsToTicks(5));
  // Sleep between checks (the sleep ends at once when a key arrives) rather
  // than spin on the tick count.
  while (!KeyWaiting() && !ticks.Expired(timer) && !PendingInterrupt())
    ticks.Sleep(ticks.Remaining(timer), WakeOn::Key());
  if (KeyWaiting()) {
    // An extended key is a 0 and its scan code; leaving the scan code would
    // hand the run loop a key nobody pressed (';' for F1).
    if (ReadKey() == 0) ReadKey();
  }

  SetWindow(1, 1, SCREEN_COLS, SCREEN_ROWS);
  RestoreRect(1, 1, SCREEN_COLS, SCREEN_ROWS, saveArea.data());

  SetWindow(10, 5, 72, 19);
  SetBackground(BLUE);
  SetTextColor(LIGHT_GREY);
  GotoXY(3, 14);
}

// The record as the due check writes it, or nothing when the line lacks a
// numeric event time, an errorlevel token, a flag or a subject: showing zeros
// and blanks as if they were an event would mislead the operator. The
// errorlevel is not shown, so any token will do, as the schedule allows.
std::optional<Event> ParseLastEventLine(std::string_view line) {
  size_t pos = 0;
  if (!IsDecimalNumber(NextField(line, pos))) return std::nullopt;
  Event event = ParseEventLine(line);
  if (event.forcedFlag.empty() || event.subject.empty()) return std::nullopt;
  return event;
}

std::string LastEventText(const Event& event) {
  DosDateTime when = ClockValueToLocal(event.time);
  std::string text = " ";
  text += FormatDateLabel(when.day, when.month, when.hour, when.minute);
  text += event.IsShownAsForced() ? " (forced) " : " (unforced) ";
  text += event.subject;
  text += ' ';
  // Cut by screen cells, never inside a character; a wide one that would
  // straddle the limit leaves a blank instead.
  if (Utf8Cells(text) > LAST_EVENT_LIMIT) {
    text = std::string(Utf8HeadCells(text, LAST_EVENT_LIMIT));
    text.append(LAST_EVENT_LIMIT - Utf8Cells(text), ' ');
    text += SHORTENING_SUFFIX;
  }
  return text;
}

std::string FunctionKeyText(int16_t value) {
  if (value == NOT_ASSIGNED) return " ";
  std::string text = std::to_string(value);
  if (text.size() > KEY_TEXT_WIDTH) {
    text.resize(KEY_TEXT_WIDTH - 1);
    text += CUT_MARK;
  }
  return text;
}

// Nothing when a read of the file failed.
std::optional<std::array<int16_t, 10>> ReadFunctionKeys(TextFile& file) {
  // Only the function-key lines matter here; the other fields of the record
  // are filled and thrown away. Unmentioned keys stay 0 and show as 0.
  Settings keys = ReadSettings(file);
  if (file.ReadFailed()) return std::nullopt;
  std::array<int16_t, 10> values{};
  for (size_t i = 0; i < values.size(); ++i) values[i] = keys.F[i];
  return values;
}

std::string FunctionKeyLines(const std::array<int16_t, 10>& values) {
  std::string out;
  for (int i = 0; i < 5; ++i) {
    std::string left = FunctionKeyText(values[static_cast<size_t>(i)]);
    std::string right = FunctionKeyText(values[static_cast<size_t>(i) + 5]);
    char line[64];
    std::snprintf(line, sizeof line, "F%d  = %-3s      F%-2d = %-3s \r\n", i + 1, left.c_str(),
                  i + 6, right.c_str());
    out += line;
  }
  return out;
}

}  // namespace

void ShowLastEventPanel(Ticks& ticks) {
  OpenPanel(LAST_EVENT);
  GotoXY(3, 3);
  std::optional<Event> event;
  // Missing means no record; there and not readable does not.
  bool unreadable = false;
  if (auto file = TextFile::Open(LAST_EVENT_FILE, OpenMode::Read)) {
    std::string line;
    if (file->ReadLine(line, MAX_LINE + 1)) event = ParseLastEventLine(line);
    file->Close();
    unreadable = file->ReadFailed();
  } else {
    unreadable = NameExists(LAST_EVENT_FILE);
  }
  if (event) {
    // The subject is the operator's text: written as it is, never a format,
    // its control characters shown rather than moving the cursor.
    ConsoleWriteUtf8Literal(LastEventText(*event));
  } else {
    ConsoleWrite(unreadable ? LAST_EVENT_UNREADABLE : NO_LAST_EVENT);
  }
  ClosePanel(ticks, LAST_EVENT);
}

void ShowFunctionKeysPanel(Ticks& ticks) {
  // Read afresh each time: the panel shows the file as it is now, not as
  // the run read it at start.
  auto file = TextFile::Open(SETTINGS_FILE, OpenMode::Read);
  if (!file) return;
  std::optional<std::array<int16_t, 10>> values = ReadFunctionKeys(*file);
  file->Close();

  OpenPanel(FUNCTION_KEYS);
  SetWindow(CONTENT_LEFT, FUNCTION_KEYS_CONTENT_TOP, CONTENT_RIGHT, CONTENT_BOTTOM);
  SetTextColor(BLUE);
  SetBackground(LIGHT_GREY);
  // Values read before a failing read could be stale ones of an earlier
  // line: none is shown.
  ConsoleWrite(values ? FunctionKeyLines(*values) : std::string(SETTINGS_UNREADABLE));
  SetBoxWindow(FUNCTION_KEYS);
  ClosePanel(ticks, FUNCTION_KEYS);
}

void ShowAltKeysPanel(Ticks& ticks) {
  OpenPanel(ALT_KEYS);
  SetWindow(CONTENT_LEFT, ALT_KEYS_CONTENT_TOP, CONTENT_RIGHT, CONTENT_BOTTOM);
  SetTextColor(BLUE);
  SetBackground(LIGHT_GREY);
  ConsoleWrite("\r\n");
  ConsoleWrite("Alt-E  = Last event\r\n");
  ConsoleWrite("Alt-F  = Function keys\r\n");
  ConsoleWrite("Alt-H  = Help\r\n");
  SetBoxWindow(ALT_KEYS);
  ClosePanel(ticks, ALT_KEYS);
}

}  // namespace zv
