// The console's write over arbitrary bytes and window geometries: the input
// is a script of console calls with their arguments, valid or not. After
// every call the cursor must be inside the current window, and a write must
// leave every cell outside the window as it was. The screen then goes
// through the renderer once, from nothing or from the screen before the
// script, for a terminal of the size the input gives, up to a little past
// the screen's (a whole-screen render costs as much as the rest together).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/render.h"
#include "testing/fuzz_support.h"

using namespace zv;

namespace {

fuzz::QuietBackend quietBackend;
Console console(&quietBackend);
struct Rect {
  int left = 1, top = 1, right = SCREEN_COLS, bottom = SCREEN_ROWS;
  bool Valid() const {
    return 1 <= left && left <= right && right <= SCREEN_COLS && 1 <= top && top <= bottom &&
           bottom <= SCREEN_ROWS;
  }
  size_t Cells() const {
    if (!Valid()) return 0;
    return static_cast<size_t>(right - left + 1) * static_cast<size_t>(bottom - top + 1);
  }
};

// Coordinates mostly on the screen, now and then just off it or far away.
int Coordinate(FuzzedDataProvider& in, int limit) {
  if (in.ConsumeIntegralInRange(0, 15) == 0) return in.ConsumeIntegral<int>();
  return in.ConsumeIntegralInRange(-1, limit + 2);
}

// Up to 300 bytes of text to write, taken whole rather than byte by byte.
std::string Text(FuzzedDataProvider& in) {
  return in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 300));
}

Rect AnyRect(FuzzedDataProvider& in) {
  Rect r;
  r.left = Coordinate(in, SCREEN_COLS);
  r.top = Coordinate(in, SCREEN_ROWS);
  r.right = Coordinate(in, SCREEN_COLS);
  r.bottom = Coordinate(in, SCREEN_ROWS);
  return r;
}

void CheckCursor(const Rect& window) {
  console.Flush();
  const int col = quietBackend.cursorCol, row = quietBackend.cursorRow;
  if (col < window.left || col > window.right || row < window.top || row > window.bottom)
    fuzz::Fail("cursor outside the window");
}

// Every cell outside the window is as it was.
void CheckOutsideUnchanged(const ScreenCells& before, const Rect& window) {
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    for (int col = 1; col <= SCREEN_COLS; ++col) {
      bool inside =
          row >= window.top && row <= window.bottom && col >= window.left && col <= window.right;
      if (!inside && !(console.CellAt(col, row) == before[CellIndex(col, row)]))
        fuzz::Fail("a write changed a cell outside the window");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  console.Reset(in.ConsumeIntegral<uint8_t>());
  // Taken from the end of the input, before the script that reads the rest.
  const bool fromNothing = in.ConsumeBool();
  const Charset charset = in.ConsumeBool() ? Charset::Utf8 : Charset::Ascii;
  const Colours colours = in.ConsumeBool() ? Colours::Pc : Colours::None;
  const TerminalSize terminal{in.ConsumeIntegralInRange(-1, SCREEN_COLS + 2),
                              in.ConsumeIntegralInRange(-1, SCREEN_ROWS + 2)};
  Rect window;
  Frame start{console.Contents(), 1, 1};
  std::vector<Cell> saved;
  Rect savedRect;
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 9)) {
      case 0: {
        Rect r = AnyRect(in);
        console.SetWindow(r.left, r.top, r.right, r.bottom);
        if (r.Valid()) window = r;
        break;
      }
      case 1: console.SetTextColor(in.ConsumeIntegral<int>()); break;
      case 2: console.SetBackground(in.ConsumeIntegral<int>()); break;
      case 3: console.GotoXY(Coordinate(in, SCREEN_COLS), Coordinate(in, SCREEN_ROWS)); break;
      case 4:
      case 5:
      case 6:
      case 7: {
        std::string text = Text(in);
        ScreenCells before = console.Contents();
        if (in.ConsumeBool())
          console.Write(text);
        else
          console.WriteUtf8Literal(text);
        CheckOutsideUnchanged(before, window);
        break;
      }
      case 8: {
        // Exactly as many cells as the rectangle holds, none when it is
        // invalid, so that a write past the end shows.
        savedRect = AnyRect(in);
        saved.assign(savedRect.Cells(), Cell{});
        console.SaveRect(savedRect.left, savedRect.top, savedRect.right, savedRect.bottom,
                         saved.data());
        break;
      }
      case 9: {
        Rect r = in.ConsumeBool() ? savedRect : AnyRect(in);
        std::vector<Cell> cells(r.Cells());
        std::copy_n(saved.begin(), std::min(saved.size(), cells.size()), cells.begin());
        ScreenCells before = console.Contents();
        console.RestoreRect(r.left, r.top, r.right, r.bottom, cells.data());
        if (r.Valid())
          CheckOutsideUnchanged(before, r);
        else if (!(before == console.Contents()))
          fuzz::Fail("an invalid rectangle was restored");
        break;
      }
    }
    CheckCursor(window);
  }
  console.Flush();

  Frame next{console.Contents(), quietBackend.cursorCol, quietBackend.cursorRow};
  (void)RenderFrame(fromNothing ? nullptr : &start, next, terminal, charset, colours);
  return 0;
}
