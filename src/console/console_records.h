#pragma once
// What the Windows console backend needs that does not need Windows: key
// events turned into PC key codes, cells into the console's characters and
// attributes, and the runs of cells that changed between two frames. Pure,
// so that it is tested on every platform.
#include <cstdint>
#include <deque>
#include <vector>

#include "console/console.h"

namespace zv {

// The fields of a console key event (KEY_EVENT_RECORD) that decide the key.
struct ConsoleKeyEvent {
  bool keyDown = true;
  uint16_t repeatCount = 1;
  uint16_t virtualKey = 0;
  char16_t unicodeChar = 0;
  uint32_t controlKeyState = 0;
};

// The console's control-key state bits and virtual-key codes used here.
namespace winkey {
constexpr uint32_t RIGHT_ALT = 0x0001, LEFT_ALT = 0x0002, RIGHT_CTRL = 0x0004, LEFT_CTRL = 0x0008;
constexpr uint32_t SHIFT = 0x0010;
constexpr uint16_t VK_TAB_KEY = 0x09, VK_ESC = 0x1B, VK_F1_KEY = 0x70, VK_F12_KEY = 0x7B;
}  // namespace winkey

// Appends the PC codes of one key event, as the terminal's decoder gives
// them: a plain key as its ASCII code; ESC as 27; F1-F12, the cursor keys
// and Alt-letters as 0 and the scan code. Key releases, lone modifiers and
// characters without a PC code give nothing.
void TranslateConsoleKey(const ConsoleKeyEvent& event, std::deque<int>& keys);

// The character the console shows for a cell: one column wide and in the
// console's 16 bits, else a stand-in. A wide character shows as two, one for
// each of its cells: consoles differ in how they take one written into two
// cells (Wine's shows it twice), a stand-in keeps every column in place.
char16_t ConsoleCellChar(char32_t ch);
// The console's attribute for a PC attribute: the same colour bits; the
// blink bit, which the console would take as a bright background, dropped.
// Without colours: the console's own attribute `plain`, made bright for
// bright text and swapped (reverse video) for a light grey background.
uint16_t ConsoleCellAttribute(uint8_t attr, Colours colours = Colours::Pc, uint16_t plain = 0x07);

// Cells of one row that changed, columns from 0, `last` included.
struct CellRun {
  int row = 0;
  int first = 0;
  int last = 0;
  bool operator==(const CellRun&) const = default;
};

// The runs to write to turn `shown` into `next`, within the first `cols`
// columns and `rows` rows (the part of the screen the console window has).
// Without `shown` every row in view is one run.
std::vector<CellRun> ChangedRuns(const ScreenCells* shown, const ScreenCells& next, int cols,
                                 int rows);

}  // namespace zv
