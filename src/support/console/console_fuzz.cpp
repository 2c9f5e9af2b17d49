// The console's write over arbitrary bytes and window geometries: the input
// is a script of console calls with their arguments, valid or not. After
// every call the cursor must be inside the current window, and a write must
// leave every cell outside the window as it was. The screen then goes
// through the renderer, from nothing and from the screen before the script.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/console/console.h"
#include "support/console/render.h"
#include "support/fuzz_support.h"

using namespace zv;

namespace {

fuzz::QuietBackend quietBackend;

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

Rect AnyRect(FuzzedDataProvider& in) {
  Rect r;
  r.left = Coordinate(in, SCREEN_COLS);
  r.top = Coordinate(in, SCREEN_ROWS);
  r.right = Coordinate(in, SCREEN_COLS);
  r.bottom = Coordinate(in, SCREEN_ROWS);
  return r;
}

void CheckCursor(const Rect& window) {
  int width = window.right - window.left + 1, height = window.bottom - window.top + 1;
  if (WhereX() < 1 || WhereX() > width || WhereY() < 1 || WhereY() > height) {
    fuzz::Fail("cursor outside the window");
  }
}

// Row by row, the runs of cells left and right of the window and the whole
// rows above and below it: the same cells as one test per cell, without a
// division and a bounds test for each of the 2000.
void CheckOutsideUnchanged(const ScreenCells& before, const Rect& window) {
  const ScreenCells& after = ScreenContents();
  auto same = [&](int row, int fromCol, int toCol) {  // columns from 1, inclusive
    if (fromCol > toCol) return true;
    size_t first = static_cast<size_t>(row - 1) * SCREEN_COLS + static_cast<size_t>(fromCol - 1);
    size_t last = static_cast<size_t>(row - 1) * SCREEN_COLS + static_cast<size_t>(toCol);
    return std::equal(before.begin() + static_cast<std::ptrdiff_t>(first),
                      before.begin() + static_cast<std::ptrdiff_t>(last),
                      after.begin() + static_cast<std::ptrdiff_t>(first));
  };
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    bool inside = row >= window.top && row <= window.bottom;
    bool ok = inside ? same(row, 1, window.left - 1) && same(row, window.right + 1, SCREEN_COLS)
                     : same(row, 1, SCREEN_COLS);
    if (!ok) fuzz::Fail("a write changed a cell outside the window");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetConsoleBackend(&quietBackend);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  ConsoleReset(in.ConsumeIntegral<uint8_t>());
  Rect window;
  Frame start{ScreenContents(), 1, 1};
  std::vector<Cell> saved;
  Rect savedRect;
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 9)) {
      case 0: {
        Rect r = AnyRect(in);
        SetWindow(r.left, r.top, r.right, r.bottom);
        if (r.Valid()) window = r;
        break;
      }
      case 1: SetTextColor(in.ConsumeIntegral<int>()); break;
      case 2: SetBackground(in.ConsumeIntegral<int>()); break;
      case 3: GotoXY(Coordinate(in, SCREEN_COLS), Coordinate(in, SCREEN_ROWS)); break;
      case 4:
      case 5: {
        std::string text = in.ConsumeRandomLengthString(300);
        ScreenCells before = ScreenContents();
        ConsoleWrite(text);
        CheckOutsideUnchanged(before, window);
        break;
      }
      case 6:
      case 7: {
        std::string text = in.ConsumeRandomLengthString(300);
        ScreenCells before = ScreenContents();
        ConsoleWriteUtf8(text);
        CheckOutsideUnchanged(before, window);
        break;
      }
      case 8: {
        // Exactly as many cells as the rectangle holds, none when it is
        // invalid, so that a write past the end shows.
        savedRect = AnyRect(in);
        saved.assign(savedRect.Cells(), Cell{});
        SaveRect(savedRect.left, savedRect.top, savedRect.right, savedRect.bottom, saved.data());
        break;
      }
      case 9: {
        Rect r = in.ConsumeBool() ? savedRect : AnyRect(in);
        std::vector<Cell> cells = saved;
        cells.resize(r.Cells());
        ScreenCells before = ScreenContents();
        RestoreRect(r.left, r.top, r.right, r.bottom, cells.data());
        if (r.Valid())
          CheckOutsideUnchanged(before, r);
        else if (!(before == ScreenContents()))
          fuzz::Fail("an invalid rectangle was restored");
        break;
      }
    }
    CheckCursor(window);
  }
  ConsoleFlush();

  Frame next{ScreenContents(), window.left + WhereX() - 1, window.top + WhereY() - 1};
  Charset charset = size % 2 ? Charset::Utf8 : Charset::Ascii;
  (void)RenderFrame(nullptr, next, TerminalSize{}, charset);
  (void)RenderFrame(&start, next, TerminalSize{SCREEN_COLS - 1, SCREEN_ROWS - 3}, charset);
  return 0;
}
