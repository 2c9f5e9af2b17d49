#pragma once
// The 80x25 text console: a screen of cells with a current window, colours
// and cursor, the formatted write, rectangle save and restore, and the
// keyboard with PC key codes (extended keys arrive as 0, then the scan code).
// The screen lives in memory, in a Console object; a backend shows it and
// delivers keys.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace zv {

constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROWS = 25;

// The second cell of a wide character; no code point.
constexpr char32_t WIDE_CHAR_TAIL = 0xFFFFFFFF;

// A character (as a Unicode code point: code page 437 bytes are stored as
// the characters they stand for) and its attribute: bits 0-3 foreground,
// 4-6 background, 7 blink. A wide character (CharCells) takes two cells:
// the character, then WIDE_CHAR_TAIL.
struct Cell {
  char32_t ch = U' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

using ScreenCells = std::array<Cell, SCREEN_COLS * SCREEN_ROWS>;

// Where the cell at (col, row), both from 1, sits in a ScreenCells.
constexpr size_t CellIndex(int col, int row) {
  const int index = (row - 1) * SCREEN_COLS + (col - 1);
  return static_cast<size_t>(index);
}

// How a backend shows the attributes: in the PC's colours, or (NO_COLOR set
// and not empty) in the terminal's own colours, with reverse video for a
// light grey background (the pop-up panels) and bold or bright text for
// bright text (title, clock, hints, the next-event, subject and message
// rows).
enum class Colours { Pc, None };

// Where the screen is shown and keys come from.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Shows the screen; sends only what changed since the last call.
  // Cursor position in screen coordinates from 1.
  virtual void Present(const ScreenCells& cells, int cursorCol, int cursorRow) = 0;
  // Appends the PC codes of the keys that have arrived; never blocks for
  // longer than it takes to tell a lone ESC from a sequence.
  virtual void PollKeys(std::deque<int>& keys) = 0;
  virtual void Beep() = 0;
  // A text shown on the message row; without a terminal it goes to stderr.
  virtual void Notice(std::string_view text) = 0;
  // Whether the screen is drawn where the operator sees it.
  virtual bool DrawsWindow() const = 0;
  // Whether a notice goes to stderr, where it stays once the screen is
  // given back, and not to the message row alone.
  virtual bool NoticesReachStderr() const { return !DrawsWindow(); }
};

// The screen in memory, its current window, colour and cursor, and the keys
// that have arrived, shown on and read from one backend. A run draws on the
// console it is given; nothing of it is process-wide.
class Console {
 public:
  // nullptr: no terminal (nothing shown, no keys, notices on stderr).
  explicit Console(ConsoleBackend* backend = nullptr) : backend_(backend) {}

  // Whole-screen window, every cell blank in `attr`, cursor at the top-left.
  void Reset(uint8_t attr = 0x07);

  void SetWindow(int left, int top, int right, int bottom);
  void ClearWindow();
  void SetTextColor(int color);
  void SetBackground(int color);
  void GotoXY(int col, int row);  // window-relative, from 1
  uint8_t CurrentAttribute() const { return attr_; }

  // The formatted write's output step: every byte is one code page 437
  // character, except CR, LF, BEL and BS.
  void Write(std::string_view cp437);
  // The same for text from the operator's files: a valid UTF-8 sequence is
  // one character, in two cells when it is wide (wrapped whole to the next
  // row when one cell is left); any other byte is its code page 437
  // character, CR, LF, BEL and BS included: text from a file must not move
  // the cursor out of its field.
  void WriteUtf8Literal(std::string_view text);

  // Screen coordinates from 1; one cell a character, row by row.
  void SaveRect(int left, int top, int right, int bottom, Cell* buffer) const;
  void RestoreRect(int left, int top, int right, int bottom, const Cell* buffer);

  bool KeyWaiting();
  // The next key's code, or -1 when none is waiting (it never waits: the
  // run waits for keys through its Waits).
  int ReadKey();

  // Sends the screen to the backend.
  void Flush();
  void Notice(std::string_view text);
  // Whether a window is drawn: false without a backend.
  bool DrawsWindow() const;
  // Whether a notice goes to stderr: true without a backend.
  bool NoticesReachStderr() const;
  // A line for an operator who sees no window (a service's journal, a
  // redirected run), written as a notice; nothing when a window is drawn.
  void HeadlessLine(std::string_view text);

  const ScreenCells& Contents() const { return cells_; }
  const Cell& CellAt(int col, int row) const;  // screen coordinates from 1

 private:
  struct Window {
    int left = 1, top = 1, right = SCREEN_COLS, bottom = SCREEN_ROWS;
  };
  Cell& At(int col, int row) { return cells_[CellIndex(col, row)]; }
  void FillRow(int row, int left, int right, Cell blank);
  void LineFeed();
  void PutCell(char32_t ch);
  void PutChar(char32_t ch);
  bool Control(unsigned char byte);

  ScreenCells cells_{};
  Window window_;
  uint8_t attr_ = 0x07;
  int col_ = 1, row_ = 1;  // the cursor, screen coordinates
  std::deque<int> keys_;
  ConsoleBackend* backend_ = nullptr;
};

// A notice as written to stderr: "zvtimer: ", the text without its outer
// blanks and shown safely (SafeText), and a line end.
std::string NoticeLine(std::string_view text);

char32_t Cp437ToUnicode(uint8_t byte);

}  // namespace zv
