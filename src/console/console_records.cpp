#include "console/console_records.h"

#include <algorithm>

#include "console/key_decoder.h"
#include "text/chars.h"

namespace zv {
namespace {

constexpr uint32_t ALT = winkey::LEFT_ALT | winkey::RIGHT_ALT;
constexpr uint32_t CTRL = winkey::LEFT_CTRL | winkey::RIGHT_CTRL;
// A held key repeats; more than this many at once is a stuck key.
constexpr uint16_t MAX_REPEAT = 16;

bool IsModifier(uint16_t vk) {
  switch (vk) {
    case 0x10:
    case 0x11:
    case 0x12:  // Shift, Ctrl, Alt
    case 0x14:
    case 0x90:
    case 0x91:  // Caps, Num and Scroll Lock
    case 0x5B:
    case 0x5C:
    case 0x5D:  // the Windows and menu keys
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:  // left and right forms
      return true;
    default: return false;
  }
}

// Scan codes of the keys without a character, by virtual-key code.
int ExtendedScan(uint16_t vk) {
  switch (vk) {
    case 0x21: return 0x49;  // Page Up
    case 0x22: return 0x51;  // Page Down
    case 0x23: return 0x4F;  // End
    case 0x24: return 0x47;  // Home
    case 0x25: return 0x4B;  // Left
    case 0x26: return 0x48;  // Up
    case 0x27: return 0x4D;  // Right
    case 0x28: return 0x50;  // Down
    case 0x2D: return 0x52;  // Insert
    case 0x2E: return 0x53;  // Delete
    default: return 0;
  }
}

// The key once, as codes; empty when it has none.
std::vector<int> KeyCodes(const ConsoleKeyEvent& e) {
  const uint16_t vk = e.virtualKey;
  if (vk >= winkey::VK_F1_KEY && vk <= winkey::VK_F12_KEY) {
    // Like the terminal's decoder, a function key with modifiers is the key.
    const int n = vk - winkey::VK_F1_KEY;
    return {0, n < 10 ? 0x3B + n : 0x85 + (n - 10)};
  }
  if (vk == winkey::VK_ESC) return {27};
  const bool alt = (e.controlKeyState & ALT) != 0;
  const bool ctrl = (e.controlKeyState & CTRL) != 0;
  // Right Alt with Ctrl is AltGr, which types characters.
  if (alt && !ctrl) {
    if (vk >= 'A' && vk <= 'Z') return {0, LetterScanCode(static_cast<char>(vk))};
    return {};  // Alt with a key that has no PC code
  }
  if (vk == winkey::VK_TAB_KEY && (e.controlKeyState & winkey::SHIFT)) return {0, 0x0F};
  if (e.unicodeChar == 0) {
    if (int scan = ExtendedScan(vk)) return {0, scan};
    return {};
  }
  // DEL is Backspace, as from the terminal.
  if (e.unicodeChar == 0x7F) return {8};
  if (e.unicodeChar < 0x80) return {static_cast<int>(e.unicodeChar)};
  return {};  // a character beyond ASCII has no PC code here
}

}  // namespace

void TranslateConsoleKey(const ConsoleKeyEvent& event, std::deque<int>& keys) {
  if (!event.keyDown || IsModifier(event.virtualKey)) return;
  const std::vector<int> codes = KeyCodes(event);
  if (codes.empty()) return;
  const uint16_t times = std::clamp<uint16_t>(event.repeatCount, 1, MAX_REPEAT);
  for (uint16_t i = 0; i < times; ++i) keys.insert(keys.end(), codes.begin(), codes.end());
}

char16_t ConsoleCellChar(char32_t ch) {
  if (IsPrintableAscii(ch)) return static_cast<char16_t>(ch);
  if (ch < 0x80) return u'?';  // control characters
  // Two columns wide, combining, or beyond 16 bits: the cell would not be
  // one cell on the console.
  const bool wide = (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF) ||
                    (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
                    (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFF60) ||
                    (ch >= 0xFFE0 && ch <= 0xFFE6);
  const bool combining = (ch >= 0x0300 && ch <= 0x036F) || (ch >= 0x1AB0 && ch <= 0x1AFF) ||
                         (ch >= 0x1DC0 && ch <= 0x1DFF) || (ch >= 0x20D0 && ch <= 0x20FF) ||
                         (ch >= 0xFE20 && ch <= 0xFE2F);
  const bool other = (ch >= 0x80 && ch < 0xA0) || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0xFFFD;
  if (wide || combining || other) return u'?';
  return static_cast<char16_t>(ch);
}

uint16_t ConsoleCellAttribute(uint8_t attr, Colours colours, uint16_t plain) {
  if (colours == Colours::Pc) return static_cast<uint16_t>(attr & 0x7F);
  plain &= 0xFF;
  if (((attr >> 4) & 0x07) == 7)
    return static_cast<uint16_t>(((plain & 0x0F) << 4) | ((plain >> 4) & 0x0F));
  if (attr & 0x08) return static_cast<uint16_t>(plain | 0x08);
  return plain;
}

namespace {

size_t Index(int row, int col) {
  return static_cast<size_t>(row) * SCREEN_COLS + static_cast<size_t>(col);
}

}  // namespace

std::vector<CellRun> ChangedRuns(const ScreenCells* shown, const ScreenCells& next, int cols,
                                 int rows) {
  cols = std::clamp(cols, 0, SCREEN_COLS);
  rows = std::clamp(rows, 0, SCREEN_ROWS);
  std::vector<CellRun> runs;
  for (int row = 0; row < rows; ++row) {
    if (!shown) {
      if (cols > 0) runs.push_back({row, 0, cols - 1});
      continue;
    }
    int col = 0;
    while (col < cols) {
      const size_t at = Index(row, col);
      if ((*shown)[at] == next[at]) {
        ++col;
        continue;
      }
      int last = col;
      while (last + 1 < cols) {
        const size_t i = Index(row, last + 1);
        if ((*shown)[i] == next[i]) break;
        ++last;
      }
      runs.push_back({row, col, last});
      col = last + 1;
    }
  }
  return runs;
}

}  // namespace zv
