// Arbitrary event lines (the first line of the input, as NEXTEVEN.DAT gives
// it) through the announcement on the main window: it writes its two rows
// and nothing else of the screen, whatever the line holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/text_file.h"
#include "schedule/event_line.h"
#include "screen/main_window.h"
#include "testing/fuzz_support.h"

using namespace zv;

namespace {

fuzz::QuietBackend quietBackend;
Console console(&quietBackend);

// The main window's status rows, in screen coordinates.
constexpr int WINDOW_LEFT = 10, WINDOW_TOP = 5, FRAME_RIGHT = 71;
constexpr int NEXT_EVENT_ROW = WINDOW_TOP + 5, SUBJECT_ROW = WINDOW_TOP + 7;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "EST5EDT", 1);
  console.Reset();
  DrawMainWindow(console);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line;
  if (!TextFile::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size))
           ->ReadLine(line, MAX_LINE + 1))
    return 0;
  const ScreenCells before = console.Contents();
  ShowNextEvent(console, ParseEventLine(line));
  const ScreenCells& after = console.Contents();
  for (size_t i = 0; i < after.size(); ++i) {
    int col = static_cast<int>(i % SCREEN_COLS) + 1, row = static_cast<int>(i / SCREEN_COLS) + 1;
    bool statusText =
        (row == NEXT_EVENT_ROW || row == SUBJECT_ROW) && col > WINDOW_LEFT && col < FRAME_RIGHT;
    if (!statusText && !(before[i] == after[i]))
      fuzz::Fail("announcement wrote outside its rows", line);
  }
  return 0;
}
