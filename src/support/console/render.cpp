#include "support/console/render.h"

#include <algorithm>
#include <charconv>
#include <cwchar>

#include "support/console/utf8.h"

namespace zv {
namespace {

// Unchanged cells up to this many between two changes are sent again
// rather than jumped over: a cursor move costs more.
constexpr int kMaxGap = 3;

// PC colour bits are blue 1, green 2, red 4; ANSI's are red 1, green 2, blue 4.
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

void AppendNumber(std::string& out, int n) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

void AppendMoveTo(std::string& out, int col, int row) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, col);
  out += 'H';
}

char AsciiStandIn(char32_t ch) {
  if (IsPrintableAscii(ch)) return static_cast<char>(ch);
  switch (ch) {
    case U'═': return '=';
    case U'─': return '-';
    case U'║':
    case U'│': return '|';
    case U'░': return '.';
    case U'▒': return ':';
    case U'\u00A0': return ' ';
    default: break;
  }
  if (ch >= 0x2500 && ch <= 0x257F) return '+';  // corners, tees and crossings
  if (ch >= 0x2580 && ch <= 0x259F) return '#';  // full, half and dark blocks
  return '?';
}

void AppendSgr(std::string& out, uint8_t attr) {
  // The blink bit is not shown: a blinking cell draws as a steady one.
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (fg == 7 && bg == 0) {
    out += "\x1b[0m";
    return;
  }
  out += "\x1b[0;";
  AppendNumber(out, (fg < 8 ? 30 : 90) + AnsiColour(fg & 7));
  out += ';';
  AppendNumber(out, 40 + AnsiColour(bg));
  out += 'm';
}

void AppendGlyph(std::string& out, char32_t ch, Charset charset) {
  if (IsPrintableAscii(ch)) {
    out += static_cast<char>(ch);  // the same in both sets
  } else if (charset == Charset::Ascii) {
    out += AsciiStandIn(ch);
  } else if (ch >= 0x80 && ch <= 0x10FFFF && wcwidth(static_cast<wchar_t>(ch)) == 1) {
    AppendUtf8(out, ch);
  } else {
    // Control characters, and wide or combining ones that would shift
    // everything after them on the row.
    out += '?';
  }
}

// Writes the cells of a run, with the colour changes as they come.
class RunWriter {
 public:
  RunWriter(std::string& out, int& attr, Charset charset)
      : out_(out), attr_(attr), charset_(charset) {}

  void Put(const Cell& cell) {
    if ((cell.attr & 0x7F) != attr_) {
      attr_ = cell.attr & 0x7F;
      AppendSgr(out_, cell.attr);
    }
    AppendGlyph(out_, cell.ch, charset_);
  }

 private:
  std::string& out_;
  int& attr_;  // the colours in effect on the terminal
  Charset charset_;
};

}  // namespace

std::string SgrForAttribute(uint8_t attr) {
  std::string out;
  AppendSgr(out, attr);
  return out;
}

std::string TerminalGlyph(char32_t ch, Charset charset) {
  std::string out;
  AppendGlyph(out, ch, charset);
  return out;
}

std::string RenderFrame(const Frame* shown, const Frame& next, TerminalSize size, Charset charset) {
  const int cols = std::clamp(size.cols, 0, SCREEN_COLS);
  const int rows = std::clamp(size.rows, 0, SCREEN_ROWS);
  std::string out;
  // A whole screen of plain text with a few colour changes, at one go.
  if (!shown) out.reserve(static_cast<size_t>(cols) * static_cast<size_t>(rows) + 256);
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

  RunWriter writer{out, attr, charset};
  for (int row = 1; row <= rows; ++row) {
    const Cell* const nowRow = next.cells.data() + (row - 1) * SCREEN_COLS;
    const Cell* const end = nowRow + cols;
    const Cell* now = nowRow;
    const Cell* was = base->cells.data() + (row - 1) * SCREEN_COLS;
    if (std::equal(now, end, was)) continue;
    // One pass over the row: a run starts at a changed cell and takes in
    // the next changed cell as long as no more than kMaxGap unchanged ones
    // lie between them.
    while (now != end) {
      if (*now == *was) {
        ++now, ++was;
        continue;
      }
      const int col = static_cast<int>(now - nowRow) + 1;
      if (termCol != col || termRow != row) AppendMoveTo(out, col, row);
      writer.Put(*now);
      ++now, ++was;
      const Cell* unsent = now;  // the unchanged cells since the last change
      int gap = 0;
      while (now != end) {
        if (*now == *was) {
          if (++gap > kMaxGap) break;
        } else {
          for (; unsent != now; ++unsent) writer.Put(*unsent);
          writer.Put(*now);
          unsent = now + 1;
          gap = 0;
        }
        ++now, ++was;
      }
      const int last = static_cast<int>(unsent - nowRow);  // column of the run's last cell
      termRow = row;
      termCol = last + 1;
      // After the terminal's last column the cursor waits to wrap; where it
      // stands then differs between terminals.
      if (last == size.cols) termCol = 0;
      if (last == size.cols && row == size.rows) corner = true;
    }
  }

  if (cols > 0 && rows > 0) {
    const int wantCol = std::clamp(next.cursorCol, 1, cols);
    const int wantRow = std::clamp(next.cursorRow, 1, rows);
    if (termCol != wantCol || termRow != wantRow) AppendMoveTo(out, wantCol, wantRow);
  }
  // Without auto-wrap the bottom-right cell cannot scroll the terminal.
  if (corner) out = "\x1b[?7l" + out + "\x1b[?7h";
  return out;
}

}  // namespace zv
