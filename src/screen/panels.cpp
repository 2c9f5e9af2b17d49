#include "screen/panels.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/clock.h"
#include "schedule/event_line.h"
#include "screen/main_window.h"
#include "settings/settings.h"
#include "text/utf8.h"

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

void SetBoxWindow(Console& console, const PanelGeometry& g) {
  console.SetWindow(g.boxLeft, g.boxTop, g.boxLeft + g.width, g.boxTop + g.height);
  console.SetTextColor(BLUE);
  console.SetBackground(LIGHT_GREY);
}

// Saves the screen into `under` and draws shadow, box, title and hint.
void OpenPanel(Console& console, const PanelGeometry& g, ScreenCells& under) {
  console.SaveRect(1, 1, SCREEN_COLS, SCREEN_ROWS, under.data());

  // The background stays the main window's blue, so the block characters
  // make solid blue cells.
  console.SetWindow(g.boxLeft - 1, g.boxTop + 1, g.boxLeft - 1 + g.width, g.boxTop + g.height + 1);
  console.SetTextColor(BLUE);
  const std::string shadowEdge = {SHADOW_CHAR, '\r', '\n'};
  for (int row = 1; row < g.height; ++row) console.Write(shadowEdge);
  console.Write(std::string(static_cast<size_t>(g.width), SHADOW_CHAR).append("\r\n"));

  SetBoxWindow(console, g);
  const int inner = g.width - 2;
  console.Write(FrameRow('\xC9', '\xCD', '\xBB', inner));
  for (int row = 2; row < g.height; ++row) console.Write(FrameRow('\xBA', ' ', '\xBA', inner));
  console.Write(FrameRow('\xC8', '\xCD', '\xBC', inner));

  console.SetTextColor(BLUE);
  console.GotoXY(g.titleCol, 1);
  console.Write(g.title);
  console.GotoXY(3, g.height);
  console.Write(HINT);
}

// Leaves the cursor on the hint while the panel stays open.
void AwaitKey(Console& console, const PanelGeometry& g) { console.GotoXY(3, g.height); }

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

ScreenCells OpenLastEventPanel(Console& console, const LastEventRecord& record) {
  ScreenCells under{};
  OpenPanel(console, LAST_EVENT, under);
  console.GotoXY(3, 3);
  if (record.event) {
    // The subject is the operator's text: written as it is, never a format,
    // its control characters shown rather than moving the cursor.
    console.WriteUtf8Literal(LastEventText(*record.event));
  } else {
    console.Write(record.unreadable ? LAST_EVENT_UNREADABLE : NO_LAST_EVENT);
  }
  AwaitKey(console, LAST_EVENT);
  return under;
}

ScreenCells OpenFunctionKeysPanel(Console& console,
                                  const std::optional<std::array<int16_t, 10>>& values) {
  ScreenCells under{};
  OpenPanel(console, FUNCTION_KEYS, under);
  console.SetWindow(CONTENT_LEFT, FUNCTION_KEYS_CONTENT_TOP, CONTENT_RIGHT, CONTENT_BOTTOM);
  console.SetTextColor(BLUE);
  console.SetBackground(LIGHT_GREY);
  console.Write(values ? FunctionKeyLines(*values) : std::string(SETTINGS_UNREADABLE));
  SetBoxWindow(console, FUNCTION_KEYS);
  AwaitKey(console, FUNCTION_KEYS);
  return under;
}

ScreenCells OpenAltKeysPanel(Console& console) {
  ScreenCells under{};
  OpenPanel(console, ALT_KEYS, under);
  console.SetWindow(CONTENT_LEFT, ALT_KEYS_CONTENT_TOP, CONTENT_RIGHT, CONTENT_BOTTOM);
  console.SetTextColor(BLUE);
  console.SetBackground(LIGHT_GREY);
  console.Write("\r\n");
  console.Write("Alt-E  = Last event\r\n");
  console.Write("Alt-F  = Function keys\r\n");
  console.Write("Alt-H  = Help\r\n");
  SetBoxWindow(console, ALT_KEYS);
  AwaitKey(console, ALT_KEYS);
  return under;
}

void ClosePanel(Console& console, const ScreenCells& under) {
  console.SetWindow(1, 1, SCREEN_COLS, SCREEN_ROWS);
  console.RestoreRect(1, 1, SCREEN_COLS, SCREEN_ROWS, under.data());

  console.SetWindow(10, 5, 72, 19);
  console.SetBackground(BLUE);
  console.SetTextColor(LIGHT_GREY);
  console.GotoXY(3, 14);
}

}  // namespace zv
