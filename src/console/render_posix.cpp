#include <algorithm>
#include <charconv>
#include <cwchar>

#include "console/render.h"
#include "text/chars.h"
#include "text/utf8.h"

namespace zv {
namespace {

// Unchanged cells up to this many between two changes are sent again
// rather than jumped over: a cursor move costs more.
constexpr int MAX_GAP = 3;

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

// The attribute as it is drawn. The blink bit is not shown: a blinking cell
// draws as a steady one. Without colours three looks are left: the
// terminal's own colours (0x07), reverse video (0x70) and bold (0x0F).
uint8_t ShownAttribute(uint8_t attr, Colours colours) {
  attr &= 0x7F;
  if (colours == Colours::Pc) return attr;
  if ((attr >> 4) == 7) return 0x70;
  if (attr & 0x08) return 0x0F;
  return 0x07;
}

void AppendSgr(std::string& out, uint8_t attr, Colours colours) {
  attr = ShownAttribute(attr, colours);
  if (colours == Colours::None) {
    out += attr == 0x70 ? "\x1b[0;7m" : attr == 0x0F ? "\x1b[0;1m" : "\x1b[0m";
    return;
  }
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

// A wide character for its two cells: as it stands where the terminal too
// gives it two columns, followed by a blank where it gives it one, else two
// stand-ins.
void AppendWideGlyph(std::string& out, char32_t ch, Charset charset) {
  const int width = ch <= 0x10FFFF ? wcwidth(static_cast<wchar_t>(ch)) : -1;
  if (charset == Charset::Utf8 && (width == 1 || width == 2)) {
    AppendUtf8(out, ch);
    if (width == 1) out += ' ';
  } else {
    out += "??";
  }
}

bool HasWideCells(const Cell* row, int cols) {
  return std::any_of(row, row + cols, [](const Cell& c) { return c.ch == WIDE_CHAR_TAIL; });
}

// Writes the cells of a run, with the colour changes as they come.
class RunWriter {
 public:
  RunWriter(std::string& out, int& attr, Charset charset, Colours colours)
      : out_(out), attr_(attr), charset_(charset), colours_(colours) {}

  void Put(const Cell& cell) {
    SetAttribute(cell.attr);
    AppendGlyph(out_, cell.ch, charset_);
  }
  // A wide character's first cell, whose second follows.
  void PutWide(const Cell& cell) {
    SetAttribute(cell.attr);
    AppendWideGlyph(out_, cell.ch, charset_);
  }

 private:
  void SetAttribute(uint8_t attr) {
    const uint8_t shown = ShownAttribute(attr, colours_);
    if (shown == attr_) return;
    attr_ = shown;
    AppendSgr(out_, shown, colours_);
  }

  std::string& out_;
  int& attr_;  // the colours in effect on the terminal
  Charset charset_;
  Colours colours_;
};

}  // namespace

std::string SgrForAttribute(uint8_t attr, Colours colours) {
  std::string out;
  AppendSgr(out, attr, colours);
  return out;
}

std::string TerminalGlyph(char32_t ch, Charset charset) {
  std::string out;
  AppendGlyph(out, ch, charset);
  return out;
}

std::string RenderFrame(const Frame* shown, const Frame& next, TerminalSize size, Charset charset,
                        Colours colours) {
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

  RunWriter writer{out, attr, charset, colours};
  // After a run that ends in column `last` of `row`.
  auto ranTo = [&](int row, int last) {
    termRow = row;
    termCol = last + 1;
    // After the terminal's last column the cursor waits to wrap; where it
    // stands then differs between terminals.
    if (last == size.cols) termCol = 0;
    if (last == size.cols && row == size.rows) corner = true;
  };
  for (int row = 1; row <= rows; ++row) {
    const Cell* const nowRow = next.cells.data() + (row - 1) * SCREEN_COLS;
    const Cell* const end = nowRow + cols;
    const Cell* now = nowRow;
    const Cell* was = base->cells.data() + (row - 1) * SCREEN_COLS;
    if (std::equal(now, end, was)) continue;
    // A terminal writing over half of a wide character blanks the other
    // half: such a row is sent whole, and a cell of a pair cut apart shows
    // a stand-in.
    if (HasWideCells(nowRow, cols) || HasWideCells(was, cols)) {
      if (termCol != 1 || termRow != row) AppendMoveTo(out, 1, row);
      for (; now != end; ++now) {
        if (now + 1 != end && now[1].ch == WIDE_CHAR_TAIL && now->ch != WIDE_CHAR_TAIL) {
          writer.PutWide(*now);
          ++now;
        } else {
          writer.Put(*now);
        }
      }
      ranTo(row, cols);
      continue;
    }
    // One pass over the row: a run starts at a changed cell and takes in
    // the next changed cell as long as no more than MAX_GAP unchanged ones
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
          if (++gap > MAX_GAP) break;
        } else {
          for (; unsent != now; ++unsent) writer.Put(*unsent);
          writer.Put(*now);
          unsent = now + 1;
          gap = 0;
        }
        ++now, ++was;
      }
      ranTo(row, static_cast<int>(unsent - nowRow));  // the column of the run's last cell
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

bool HoldsScreen(TerminalSize size) { return size.cols >= SCREEN_COLS && size.rows >= SCREEN_ROWS; }

std::string SmallTerminalText(TerminalSize size) {
  return "zvtimer needs " + std::to_string(SCREEN_COLS) + "x" + std::to_string(SCREEN_ROWS) +
         "; this terminal is " + std::to_string(size.cols) + "x" + std::to_string(size.rows);
}

std::string RenderNotice(std::string_view text, TerminalSize size, Charset charset) {
  // Auto-wrap off: a text as wide as a one-row terminal must not scroll it.
  std::string out = "\x1b[0m\x1b[H\x1b[2J\x1b[?7l";
  size_t cells = static_cast<size_t>(std::max(size.cols, 0));
  while (!text.empty()) {
    auto first = static_cast<unsigned char>(text.front());
    size_t n = first < 0x80 ? 1 : Utf8SequenceLength(text);
    if (n == 0) {
      // Not UTF-8: one byte, one stand-in.
      if (cells == 0) break;
      out += '?';
      --cells;
      text.remove_prefix(1);
      continue;
    }
    const char32_t ch = DecodeUtf8(text.substr(0, n));
    const size_t width = static_cast<size_t>(CharCells(ch));
    if (width > cells) break;
    if (width == 2) {
      AppendWideGlyph(out, ch, charset);
    } else {
      AppendGlyph(out, ch, charset);
    }
    cells -= width;
    text.remove_prefix(n);
  }
  out += "\x1b[?7h";
  return out;
}

}  // namespace zv
