#include "support/console/render.h"

#include <algorithm>
#include <cwchar>

#include "support/console/utf8.h"

namespace zv {
namespace {

// Unchanged cells up to this many between two changes are sent again
// rather than jumped over: a cursor move costs more.
constexpr int kMaxGap = 3;

// PC colour bits are blue 1, green 2, red 4; ANSI's are red 1, green 2, blue 4.
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

std::string MoveTo(int col, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

char AsciiStandIn(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  switch (ch) {
    case U'═': return '=';
    case U'─': return '-';
    case U'║': case U'│': return '|';
    case U'░': return '.';
    case U'▒': return ':';
    case U'\u00A0': return ' ';
    default: break;
  }
  if (ch >= 0x2500 && ch <= 0x257F) return '+';  // corners, tees and crossings
  if (ch >= 0x2580 && ch <= 0x259F) return '#';  // full, half and dark blocks
  return '?';
}

const Cell& CellOf(const Frame& f, int col, int row) {
  return f.cells[(row - 1) * SCREEN_COLS + (col - 1)];
}

}  // namespace

std::string SgrForAttribute(uint8_t attr) {
  // The blink bit is not shown: a blinking cell draws as a steady one.
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (fg == 7 && bg == 0) return "\x1b[0m";
  return "\x1b[0;" + std::to_string((fg < 8 ? 30 : 90) + AnsiColour(fg & 7)) + ";" +
         std::to_string(40 + AnsiColour(bg)) + "m";
}

std::string TerminalGlyph(char32_t ch, Charset charset) {
  std::string out;
  if (charset == Charset::Ascii) {
    out += AsciiStandIn(ch);
  } else if (ch < 0x80) {
    out += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
  } else if (ch <= 0x10FFFF && wcwidth(static_cast<wchar_t>(ch)) == 1) {
    AppendUtf8(out, ch);
  } else {
    // Wide, combining or control characters would shift everything after
    // them on the row.
    out += '?';
  }
  return out;
}

std::string RenderFrame(const Frame* shown, const Frame& next, TerminalSize size, Charset charset) {
  const int cols = std::clamp(size.cols, 0, SCREEN_COLS);
  const int rows = std::clamp(size.rows, 0, SCREEN_ROWS);
  std::string out;
  static const Frame blank{};
  const Frame* base = shown;
  // Where the terminal's cursor is, as far as we know (0: not known).
  int termCol = 0, termRow = 0;
  if (!shown) {
    out = "\x1b[0m\x1b[H\x1b[2J";
    base = &blank;
    termCol = termRow = 1;
  } else if (cols > 0 && rows > 0) {
    termCol = std::clamp(shown->cursorCol, 1, cols);
    termRow = std::clamp(shown->cursorRow, 1, rows);
  }
  int attr = shown ? -1 : 0x07;  // the colours in effect on the terminal
  bool corner = false;

  for (int row = 1; row <= rows; ++row) {
    int col = 1;
    while (col <= cols) {
      if (CellOf(next, col, row) == CellOf(*base, col, row)) {
        ++col;
        continue;
      }
      int last = col;
      for (int k = col + 1; k <= cols && k - last <= kMaxGap + 1; ++k)
        if (!(CellOf(next, k, row) == CellOf(*base, k, row))) last = k;
      if (termCol != col || termRow != row) out += MoveTo(col, row);
      for (int k = col; k <= last; ++k) {
        const Cell& cell = CellOf(next, k, row);
        if ((cell.attr & 0x7F) != attr) {
          attr = cell.attr & 0x7F;
          out += SgrForAttribute(cell.attr);
        }
        out += TerminalGlyph(cell.ch, charset);
      }
      termRow = row;
      termCol = last + 1;
      // After the terminal's last column the cursor waits to wrap; where it
      // stands then differs between terminals.
      if (last == size.cols) termCol = 0;
      if (last == size.cols && row == size.rows) corner = true;
      col = last + 1;
    }
  }

  if (cols > 0 && rows > 0) {
    const int wantCol = std::clamp(next.cursorCol, 1, cols);
    const int wantRow = std::clamp(next.cursorRow, 1, rows);
    if (termCol != wantCol || termRow != wantRow) out += MoveTo(wantCol, wantRow);
  }
  // Without auto-wrap the bottom-right cell cannot scroll the terminal.
  if (corner) out = "\x1b[?7l" + out + "\x1b[?7h";
  return out;
}

}  // namespace zv
