#include "console/console.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "text/chars.h"
#include "text/safe_text.h"
#include "text/utf8.h"

namespace zv {
namespace {

bool ValidRect(int left, int top, int right, int bottom) {
  return 1 <= left && left <= right && right <= SCREEN_COLS && 1 <= top && top <= bottom &&
         bottom <= SCREEN_ROWS;
}

// The cells of a row from `left` to `right` lie side by side, so a row's
// part of a rectangle is copied or filled at one go.
size_t Width(int left, int right) { return static_cast<size_t>(right - left) + 1; }

}  // namespace

void Console::FillRow(int row, int left, int right, Cell blank) {
  std::fill_n(&At(left, row), Width(left, right), blank);
}

// One row down; below the last row the window's text moves up instead.
void Console::LineFeed() {
  const Window& w = window_;
  if (row_ < w.bottom) {
    ++row_;
    return;
  }
  for (int row = w.top; row < w.bottom; ++row)
    std::copy_n(&At(w.left, row + 1), Width(w.left, w.right), &At(w.left, row));
  FillRow(w.bottom, w.left, w.right, Cell{U' ', attr_});
}

void Console::PutCell(char32_t ch) {
  At(col_, row_) = Cell{ch, attr_};
  if (col_ < window_.right) {
    ++col_;
  } else {
    col_ = window_.left;
    LineFeed();
  }
}

void Console::PutChar(char32_t ch) {
  if (CharCells(ch) == 1) {
    PutCell(ch);
    return;
  }
  // As a terminal does: a wide character does not begin in a row's last
  // column, it goes whole to the next row.
  if (col_ == window_.right && window_.left < window_.right) PutCell(U' ');
  PutCell(ch);
  PutCell(WIDE_CHAR_TAIL);
}

// The bytes the write acts on instead of showing; false for every other.
bool Console::Control(unsigned char byte) {
  switch (byte) {
    case '\r': col_ = window_.left; return true;
    case '\n': LineFeed(); return true;
    case '\a':
      if (backend_) backend_->Beep();
      return true;
    case '\b':
      if (col_ > window_.left) --col_;
      return true;
    default: return false;
  }
}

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

void Console::Reset(uint8_t attr) {
  // One row cell by cell, the others as copies of it.
  FillRow(1, 1, SCREEN_COLS, Cell{U' ', attr});
  for (int row = 2; row <= SCREEN_ROWS; ++row) std::copy_n(&At(1, 1), SCREEN_COLS, &At(1, row));
  window_ = Window{};
  // The blink bit is not taken over as the colour to write in.
  attr_ = static_cast<uint8_t>(attr & 0x7F);
  col_ = row_ = 1;
}

void Console::SetWindow(int left, int top, int right, int bottom) {
  if (!ValidRect(left, top, right, bottom)) return;
  window_ = Window{left, top, right, bottom};
  col_ = left;
  row_ = top;
}

void Console::ClearWindow() {
  const Window& w = window_;
  for (int row = w.top; row <= w.bottom; ++row) FillRow(row, w.left, w.right, Cell{U' ', attr_});
  col_ = w.left;
  row_ = w.top;
}

void Console::SetTextColor(int color) {
  attr_ = static_cast<uint8_t>((attr_ & 0xF0) | (color & 0x0F));
}

void Console::SetBackground(int color) {
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((color & 0x07) << 4));
}

void Console::GotoXY(int col, int row) {
  const Window& w = window_;
  if (col < 1 || row < 1 || col > w.right - w.left + 1 || row > w.bottom - w.top + 1) return;
  col_ = w.left + col - 1;
  row_ = w.top + row - 1;
}

void Console::Write(std::string_view cp437) {
  for (char c : cp437) {
    auto byte = static_cast<unsigned char>(c);
    if (IsPrintableAscii(byte)) {
      PutCell(byte);
    } else if (!Control(byte)) {
      PutCell(Cp437ToUnicode(byte));
    }
  }
}

void Console::WriteUtf8Literal(std::string_view text) {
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

void Console::SaveRect(int left, int top, int right, int bottom, Cell* buffer) const {
  if (!ValidRect(left, top, right, bottom)) return;
  for (int row = top; row <= bottom; ++row, buffer += Width(left, right))
    std::copy_n(&cells_[CellIndex(left, row)], Width(left, right), buffer);
}

void Console::RestoreRect(int left, int top, int right, int bottom, const Cell* buffer) {
  if (!ValidRect(left, top, right, bottom)) return;
  for (int row = top; row <= bottom; ++row, buffer += Width(left, right))
    std::copy_n(buffer, Width(left, right), &At(left, row));
}

bool Console::KeyWaiting() {
  if (keys_.empty() && backend_) backend_->PollKeys(keys_);
  return !keys_.empty();
}

int Console::ReadKey() {
  if (!KeyWaiting()) return -1;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

void Console::Flush() {
  if (backend_) backend_->Present(cells_, col_, row_);
}

void Console::Notice(std::string_view text) {
  if (backend_) {
    backend_->Notice(text);
    return;
  }
  std::string line = NoticeLine(text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

bool Console::DrawsWindow() const { return backend_ && backend_->DrawsWindow(); }

bool Console::NoticesReachStderr() const { return !backend_ || backend_->NoticesReachStderr(); }

void Console::HeadlessLine(std::string_view text) {
  if (!DrawsWindow()) Notice(text);
}

const Cell& Console::CellAt(int col, int row) const {
  static const Cell outside{};
  if (col < 1 || col > SCREEN_COLS || row < 1 || row > SCREEN_ROWS) return outside;
  return cells_[CellIndex(col, row)];
}

}  // namespace zv
