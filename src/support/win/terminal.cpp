// The Windows console behind the console: cells written with
// WriteConsoleOutputW where they changed, keys read as input records, and
// the waits that sleep on the console input handle until the next tick.
#include "support/console/terminal.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/console/win_console.h"
#include "support/signals.h"
#include "support/win/console_control.h"
#include "support/win/windows.h"

namespace zv {
namespace {

// The console's records come in batches of this many.
constexpr DWORD kInputBatch = 64;

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

void WriteToStderr(const std::string& text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

class NoConsole : public ConsoleBackend {
 public:
  void Present(const ScreenCells&, int, int) override {}
  void PollKeys(std::deque<int>&) override {}
  void Beep() override {}
  void Notice(std::string_view text) override { WriteToStderr(NoticeLine(text)); }
  bool DrawsWindow() const override { return false; }
};

class WinConsole : public ConsoleBackend {
 public:
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  bool reading = false;
  bool active = false;
  bool stderrIsConsole = false;
  DWORD savedInMode = 0;
  DWORD savedOutMode = 0;
  bool inModeSaved = false;
  bool outModeSaved = false;
  CONSOLE_CURSOR_INFO savedCursor{};
  bool cursorSaved = false;
  WORD savedAttributes = 0x07;
  Colours colours = Colours::Pc;
  // The part of the screen buffer the window shows: the screen is drawn
  // from its top-left corner.
  SMALL_RECT view{0, 0, SCREEN_COLS - 1, SCREEN_ROWS - 1};
  ScreenCells shown{};
  bool shownValid = false;
  int shownCol = 0, shownRow = 0;
  std::deque<int> arrived;

  void QueryView() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(out, &info)) view = info.srWindow;
  }

  void Present(const ScreenCells& cells, int cursorCol, int cursorRow) override {
    if (!active) return;
    const int cols = view.Right - view.Left + 1;
    const int rows = view.Bottom - view.Top + 1;
    for (const CellRun& run : ChangedRuns(shownValid ? &shown : nullptr, cells, cols, rows)) {
      CHAR_INFO buffer[SCREEN_COLS];
      const int length = run.last - run.first + 1;
      for (int i = 0; i < length; ++i) {
        const Cell& cell =
            cells[static_cast<size_t>(run.row) * SCREEN_COLS + static_cast<size_t>(run.first + i)];
        buffer[i].Char.UnicodeChar = static_cast<WCHAR>(ConsoleCellChar(cell.ch));
        buffer[i].Attributes = ConsoleCellAttribute(cell.attr, colours, savedAttributes);
      }
      SMALL_RECT region{
          static_cast<SHORT>(view.Left + run.first), static_cast<SHORT>(view.Top + run.row),
          static_cast<SHORT>(view.Left + run.last), static_cast<SHORT>(view.Top + run.row)};
      WriteConsoleOutputW(out, buffer, COORD{static_cast<SHORT>(length), 1}, COORD{0, 0}, &region);
    }
    if (!shownValid || cursorCol != shownCol || cursorRow != shownRow) {
      const int col = std::min(cursorCol, cols), row = std::min(cursorRow, rows);
      SetConsoleCursorPosition(out, COORD{static_cast<SHORT>(view.Left + col - 1),
                                          static_cast<SHORT>(view.Top + row - 1)});
    }
    shown = cells;
    shownCol = cursorCol;
    shownRow = cursorRow;
    shownValid = true;
  }

  // Reads every record waiting; keys go to `arrived`. False when the handle
  // said input was there but none could be read.
  bool Gather() {
    if (!active || !reading) return true;
    bool readAny = false;
    for (;;) {
      DWORD waiting = 0;
      if (!GetNumberOfConsoleInputEvents(in, &waiting) || waiting == 0) return readAny;
      INPUT_RECORD records[kInputBatch];
      DWORD got = 0;
      if (!ReadConsoleInputW(in, records, std::min<DWORD>(waiting, kInputBatch), &got) ||
          got == 0) {
        return readAny;
      }
      readAny = true;
      for (DWORD i = 0; i < got; ++i) {
        const INPUT_RECORD& r = records[i];
        if (r.EventType == KEY_EVENT) {
          const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
          ConsoleKeyEvent e;
          e.keyDown = k.bKeyDown != 0;
          e.repeatCount = k.wRepeatCount;
          e.virtualKey = k.wVirtualKeyCode;
          e.unicodeChar = static_cast<char16_t>(k.uChar.UnicodeChar);
          e.controlKeyState = k.dwControlKeyState;
          TranslateConsoleKey(e, arrived);
        } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
          // The window changed: draw everything again where it now begins.
          QueryView();
          shownValid = false;
        }
      }
    }
  }

  void PollKeys(std::deque<int>& keys) override {
    Gather();
    keys.insert(keys.end(), arrived.begin(), arrived.end());
    arrived.clear();
  }

  void Beep() override {
    if (!active) return;
    DWORD written = 0;
    WriteConsoleW(out, L"\a", 1, &written, nullptr);
  }

  void Notice(std::string_view text) override {
    if (!stderrIsConsole) WriteToStderr(NoticeLine(text));
  }

  bool DrawsWindow() const override { return true; }

  void Release() {
    if (inModeSaved) SetConsoleMode(in, savedInMode);
    if (outModeSaved) SetConsoleMode(out, savedOutMode);
    if (cursorSaved) SetConsoleCursorInfo(out, &savedCursor);
    SetConsoleTextAttribute(out, savedAttributes);
  }
};

NoConsole gNoConsole;
WinConsole gConsole;
bool gStarted = false;
ConsoleBackend* gBackend = nullptr;

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Milliseconds from `now` to `deadline`, rounded up, so that a wait never
// ends before the deadline only to be started again with nothing left.
DWORD MillisecondsUntil(const timespec& now, const timespec& deadline) {
  const int64_t ns =
      (int64_t{deadline.tv_sec} - now.tv_sec) * 1000000000 + (deadline.tv_nsec - now.tv_nsec);
  const int64_t ms = (ns + 999999) / 1000000;
  return static_cast<DWORD>(std::clamp<int64_t>(ms, 1, 0x7FFFFFFF));
}

class ConsoleWaits : public Waits {
 public:
  // The directory is not watched here: the run looks at it every pass, or
  // watches it through `on.readable`.
  Wake WaitUntil(const timespec& deadline, const WakeOn& on) override {
    ConsoleFlush();
    bool watchInput = gConsole.active && gConsole.reading;
    for (;;) {
      // The run acts on an interrupt at once.
      if (PendingInterrupt()) return Wake::Signal;
      const timespec now = Now();
      if (!Before(now, deadline)) return Wake::Deadline;
      // The interrupts' event, the console input while it is watched, then
      // the caller's handles (no handle may be given twice).
      std::vector<HANDLE> handles{InterruptWakeEvent()};
      if (watchInput) handles.push_back(gConsole.in);
      const DWORD first = static_cast<DWORD>(handles.size());
      handles.insert(handles.end(), on.readable.begin(), on.readable.end());
      const DWORD r = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                             FALSE, MillisecondsUntil(now, deadline));
      if (r == WAIT_OBJECT_0) return Wake::Signal;
      if (r >= WAIT_OBJECT_0 + first && r < WAIT_OBJECT_0 + handles.size()) return Wake::Readable;
      if (r == WAIT_OBJECT_0 + 1 && watchInput) {
        const size_t before = gConsole.arrived.size();
        // A handle that stays signalled with nothing to read would make the
        // wait return at once forever: watch only the interrupts until the
        // deadline instead.
        if (!gConsole.Gather()) watchInput = false;
        if (!gConsole.shownValid) ConsoleFlush();
        if (on.key && gConsole.arrived.size() > before) return Wake::Key;
        continue;
      }
      if (r == WAIT_TIMEOUT) continue;  // the loop checks the deadline itself
      // The wait itself failed: sleep out the time rather than spin.
      Sleep(MillisecondsUntil(now, deadline));
      return Wake::Deadline;
    }
  }
};

ConsoleWaits gWaits;

}  // namespace

ConsoleBackend& StartTerminal() {
  if (gStarted) return *gBackend;
  gStarted = true;
  InstallInterruptHandlers();  // for the wake-up event; done already by main
  WinConsole& c = gConsole;
  c.out = GetStdHandle(STD_OUTPUT_HANDLE);
  c.in = GetStdHandle(STD_INPUT_HANDLE);
  c.reading = IsConsole(c.in);
  // A batch file that sends the output elsewhere ("zvtimer > NUL") still
  // runs the timer at the console its keys come from.
  if (!IsConsole(c.out) && c.reading) {
    c.out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  if (!IsConsole(c.out)) {
    gBackend = &gNoConsole;
    SetConsoleBackend(gBackend);
    return *gBackend;
  }
  c.stderrIsConsole = IsConsole(GetStdHandle(STD_ERROR_HANDLE));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(c.out, &info)) {
    c.view = info.srWindow;
    c.savedAttributes = info.wAttributes;
  }
  // https://no-color.org: set and not empty.
  const char* noColour = std::getenv("NO_COLOR");
  c.colours = noColour && *noColour ? Colours::None : Colours::Pc;
  c.cursorSaved = GetConsoleCursorInfo(c.out, &c.savedCursor) != 0;
  c.outModeSaved = GetConsoleMode(c.out, &c.savedOutMode) != 0;
  if (c.reading) {
    c.inModeSaved = GetConsoleMode(c.in, &c.savedInMode) != 0;
    // Keys one by one without echo; Ctrl-C still goes to the control
    // handler. Quick edit goes off: a selection would halt every write.
    SetConsoleMode(c.in, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  }
  c.active = true;
  std::atexit(StopTerminal);
  gBackend = &c;
  SetConsoleBackend(gBackend);
  return *gBackend;
}

Waits& TerminalWaits() { return gWaits; }

void StopTerminal() {
  WinConsole& c = gConsole;
  if (!c.active) return;
  ConsoleFlush();
  c.Release();
  c.active = false;
  SetConsoleBackend(nullptr);
}

}  // namespace zv
