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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/console/console.h"
#include "support/console/render.h"
#include "support/fuzz_support.h"

using namespace zv;

namespace {

fuzz::QuietBackend quietBackend;
const ScreenCells kBlanks{};

// Exactly `count` blank cells in a block of their own, so that the
// sanitizer reports a write one past them; filled at one go, not cell by
// cell as a vector would.
class CellBlock {
 public:
  CellBlock() = default;
  explicit CellBlock(size_t count)
      : count_(count),
        cells_(static_cast<Cell*>(std::malloc(count * sizeof(Cell) + (count == 0)))) {
    if (!cells_) std::abort();
    std::memcpy(cells_.get(), kBlanks.data(), count * sizeof(Cell));
  }
  Cell* data() { return cells_.get(); }
  size_t size() const { return count_; }

 private:
  struct Free {
    void operator()(Cell* p) const { std::free(p); }
  };
  size_t count_ = 0;
  std::unique_ptr<Cell, Free> cells_;
};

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
    return SameCells(&before[first], &after[first], static_cast<size_t>(toCol - fromCol) + 1);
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
  // Taken from the end of the input, before the script that reads the rest.
  const bool fromNothing = in.ConsumeBool();
  const Charset charset = in.ConsumeBool() ? Charset::Utf8 : Charset::Ascii;
  const TerminalSize terminal{in.ConsumeIntegralInRange(-1, SCREEN_COLS + 2),
                              in.ConsumeIntegralInRange(-1, SCREEN_ROWS + 2)};
  Rect window;
  Frame start{ScreenContents(), 1, 1};
  CellBlock saved;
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
        std::string text = Text(in);
        ScreenCells before = ScreenContents();
        ConsoleWrite(text);
        CheckOutsideUnchanged(before, window);
        break;
      }
      case 6:
      case 7: {
        std::string text = Text(in);
        ScreenCells before = ScreenContents();
        ConsoleWriteUtf8(text);
        CheckOutsideUnchanged(before, window);
        break;
      }
      case 8: {
        // Exactly as many cells as the rectangle holds, none when it is
        // invalid, so that a write past the end shows.
        savedRect = AnyRect(in);
        saved = CellBlock(savedRect.Cells());
        SaveRect(savedRect.left, savedRect.top, savedRect.right, savedRect.bottom, saved.data());
        break;
      }
      case 9: {
        Rect r = in.ConsumeBool() ? savedRect : AnyRect(in);
        CellBlock cells(r.Cells());
        if (saved.data())
          std::memcpy(cells.data(), saved.data(),
                      std::min(saved.size(), cells.size()) * sizeof(Cell));
        ScreenCells before = ScreenContents();
        RestoreRect(r.left, r.top, r.right, r.bottom, cells.data());
        if (r.Valid())
          CheckOutsideUnchanged(before, r);
        else if (!SameCells(before.data(), ScreenContents().data(), before.size()))
          fuzz::Fail("an invalid rectangle was restored");
        break;
      }
    }
    CheckCursor(window);
  }
  ConsoleFlush();

  Frame next{ScreenContents(), window.left + WhereX() - 1, window.top + WhereY() - 1};
  (void)RenderFrame(fromNothing ? nullptr : &start, next, terminal, charset);
  return 0;
}
