#include "support/console/console.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/chars.h"
#include "support/console/utf8.h"
#include "support/safe_text.h"

namespace zv {
namespace {

struct Window {
  int left = 1, top = 1, right = SCREEN_COLS, bottom = SCREEN_ROWS;
};

struct ConsoleState {
  ScreenCells cells{};
  Window window;
  uint8_t attr = 0x07;
  int col = 1, row = 1;  // the cursor, screen coordinates
  std::deque<int> keys;
  ConsoleBackend* backend = nullptr;
};

ConsoleState state;

bool ValidRect(int left, int top, int right, int bottom) {
  return 1 <= left && left <= right && right <= SCREEN_COLS && 1 <= top && top <= bottom &&
         bottom <= SCREEN_ROWS;
}

Cell& At(int col, int row) { return state.cells[CellIndex(col, row)]; }

// The cells of a row from `left` to `right` lie side by side, so a row's
// part of a rectangle is copied or filled at one go.
size_t Width(int left, int right) { return static_cast<size_t>(right - left) + 1; }

void FillRow(int row, int left, int right, Cell blank) {
  std::fill_n(&At(left, row), Width(left, right), blank);
}

// One row down; below the last row the window's text moves up instead.
void LineFeed() {
  const Window& w = state.window;
  if (state.row < w.bottom) {
    ++state.row;
    return;
  }
  for (int row = w.top; row < w.bottom; ++row)
    std::copy_n(&At(w.left, row + 1), Width(w.left, w.right), &At(w.left, row));
  FillRow(w.bottom, w.left, w.right, Cell{U' ', state.attr});
}

void PutCell(char32_t ch) {
  At(state.col, state.row) = Cell{ch, state.attr};
  if (state.col < state.window.right) {
    ++state.col;
  } else {
    state.col = state.window.left;
    LineFeed();
  }
}

void PutChar(char32_t ch) {
  if (CharCells(ch) == 1) {
    PutCell(ch);
    return;
  }
  // As a terminal does: a wide character does not begin in a row's last
  // column, it goes whole to the next row.
  if (state.col == state.window.right && state.window.left < state.window.right) PutCell(U' ');
  PutCell(ch);
  PutCell(WIDE_CHAR_TAIL);
}

// The bytes the write acts on instead of showing; false for every other.
bool Control(unsigned char byte) {
  switch (byte) {
    case '\r': state.col = state.window.left; return true;
    case '\n': LineFeed(); return true;
    case '\a':
      if (state.backend) state.backend->Beep();
      return true;
    case '\b':
      if (state.col > state.window.left) --state.col;
      return true;
    default: return false;
  }
}

}  // namespace

std::string NoticeLine(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  std::string line = "zvtimer: ";
  // One notice, one line, whatever the text holds: a message may carry a
  // file name, and stderr is often a terminal.
  if (first != std::string_view::npos) AppendSafeText(line, text.substr(first, last - first + 1));
  line += '\n';
  return line;
}

void SetConsoleBackend(ConsoleBackend* backend) {
  state.backend = backend;
  // Keys typed for another backend do not belong to this one.
  state.keys.clear();
}

void ConsoleReset(uint8_t attr) {
  // One row cell by cell, the others as copies of it.
  FillRow(1, 1, SCREEN_COLS, Cell{U' ', attr});
  for (int row = 2; row <= SCREEN_ROWS; ++row) std::copy_n(&At(1, 1), SCREEN_COLS, &At(1, row));
  state.window = Window{};
  // The blink bit is not taken over as the colour to write in.
  state.attr = static_cast<uint8_t>(attr & 0x7F);
  state.col = state.row = 1;
}

void SetWindow(int left, int top, int right, int bottom) {
  if (!ValidRect(left, top, right, bottom)) return;
  state.window = Window{left, top, right, bottom};
  state.col = left;
  state.row = top;
}

void ClearWindow() {
  const Window& w = state.window;
  for (int row = w.top; row <= w.bottom; ++row)
    FillRow(row, w.left, w.right, Cell{U' ', state.attr});
  state.col = w.left;
  state.row = w.top;
}

void SetTextColor(int color) {
  state.attr = static_cast<uint8_t>((state.attr & 0xF0) | (color & 0x0F));
}

void SetBackground(int color) {
  state.attr = static_cast<uint8_t>((state.attr & 0x8F) | ((color & 0x07) << 4));
}

void GotoXY(int col, int row) {
  const Window& w = state.window;
  if (col < 1 || row < 1 || col > w.right - w.left + 1 || row > w.bottom - w.top + 1) return;
  state.col = w.left + col - 1;
  state.row = w.top + row - 1;
}

uint8_t CurrentAttribute() { return state.attr; }

void ConsoleWrite(std::string_view cp437) {
  for (char c : cp437) {
    auto byte = static_cast<unsigned char>(c);
    if (IsPrintableAscii(byte)) {
      PutCell(byte);
    } else if (!Control(byte)) {
      PutCell(Cp437ToUnicode(byte));
    }
  }
}

void ConsoleWriteUtf8Literal(std::string_view text) {
  while (!text.empty()) {
    auto first = static_cast<unsigned char>(text.front());
    if (IsPrintableAscii(first)) {
      PutCell(first);
      text.remove_prefix(1);
      continue;
    }
    size_t n = Utf8SequenceLength(text);
    if (n > 0) {
      PutChar(DecodeUtf8(text.substr(0, n)));
      text.remove_prefix(n);
      continue;
    }
    PutCell(Cp437ToUnicode(first));
    text.remove_prefix(1);
  }
}

void SaveRect(int left, int top, int right, int bottom, Cell* buffer) {
  if (!ValidRect(left, top, right, bottom)) return;
  for (int row = top; row <= bottom; ++row, buffer += Width(left, right))
    std::copy_n(&At(left, row), Width(left, right), buffer);
}

void RestoreRect(int left, int top, int right, int bottom, const Cell* buffer) {
  if (!ValidRect(left, top, right, bottom)) return;
  for (int row = top; row <= bottom; ++row, buffer += Width(left, right))
    std::copy_n(buffer, Width(left, right), &At(left, row));
}

bool KeyWaiting() {
  if (state.keys.empty() && state.backend) state.backend->PollKeys(state.keys);
  return !state.keys.empty();
}

int ReadKey() {
  if (!KeyWaiting()) return -1;
  int key = state.keys.front();
  state.keys.pop_front();
  return key;
}

void ConsoleFlush() {
  if (state.backend) state.backend->Present(state.cells, state.col, state.row);
}

void ConsoleNotice(std::string_view text) {
  if (state.backend) {
    state.backend->Notice(text);
    return;
  }
  std::string line = NoticeLine(text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

bool ConsoleDrawsWindow() { return state.backend && state.backend->DrawsWindow(); }

void ConsoleHeadlessLine(std::string_view text) {
  if (!ConsoleDrawsWindow()) ConsoleNotice(text);
}

const ScreenCells& ScreenContents() { return state.cells; }

const Cell& CellAt(int col, int row) {
  static const Cell outside{};
  if (col < 1 || col > SCREEN_COLS || row < 1 || row > SCREEN_ROWS) return outside;
  return At(col, row);
}

}  // namespace zv
