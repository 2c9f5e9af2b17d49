// The Windows console behind the console: cells written with
// WriteConsoleOutputW where they changed, keys read as input records, and
// the waits that sleep on the console input handle until the next tick.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "console/console_records.h"
#include "console/terminal.h"
#include "platform/console_control.h"
#include "platform/signals.h"
#include "platform/windows.h"

namespace zv {
namespace {

// The console's records come in batches of this many.
constexpr DWORD INPUT_BATCH = 64;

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
  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE out_ = INVALID_HANDLE_VALUE;
  HANDLE ownOut_ = INVALID_HANDLE_VALUE;  // CONOUT$ opened for drawing, closed when stopped
  bool reading_ = false;
  bool active_ = false;
  bool stderrIsConsole_ = false;
  DWORD savedInMode_ = 0;
  DWORD savedOutMode_ = 0;
  bool inModeSaved_ = false;
  bool outModeSaved_ = false;
  CONSOLE_CURSOR_INFO savedCursor_{};
  bool cursorSaved_ = false;
  WORD savedAttributes_ = 0x07;
  Colours colours_ = Colours::Pc;
  // The part of the screen buffer the window shows: the screen is drawn
  // from its top-left corner.
  SMALL_RECT view_{0, 0, SCREEN_COLS - 1, SCREEN_ROWS - 1};
  ScreenCells shown_{};
  bool shownValid_ = false;
  int shownCol_ = 0;
  int shownRow_ = 0;
  std::deque<int> arrived_;

 public:
  void QueryView() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(out_, &info)) view_ = info.srWindow;
  }

  void Present(const ScreenCells& cells, int cursorCol, int cursorRow) override {
    if (!active_) return;
    const int cols = view_.Right - view_.Left + 1;
    const int rows = view_.Bottom - view_.Top + 1;
    for (const CellRun& run : ChangedRuns(shownValid_ ? &shown_ : nullptr, cells, cols, rows)) {
      CHAR_INFO buffer[SCREEN_COLS];
      const int length = run.last - run.first + 1;
      for (int i = 0; i < length; ++i) {
        const Cell& cell =
            cells[static_cast<size_t>(run.row) * SCREEN_COLS + static_cast<size_t>(run.first + i)];
        buffer[i].Char.UnicodeChar = static_cast<WCHAR>(ConsoleCellChar(cell.ch));
        buffer[i].Attributes = ConsoleCellAttribute(cell.attr, colours_, savedAttributes_);
      }
      SMALL_RECT region{
          static_cast<SHORT>(view_.Left + run.first), static_cast<SHORT>(view_.Top + run.row),
          static_cast<SHORT>(view_.Left + run.last), static_cast<SHORT>(view_.Top + run.row)};
      WriteConsoleOutputW(out_, buffer, COORD{static_cast<SHORT>(length), 1}, COORD{0, 0}, &region);
    }
    if (!shownValid_ || cursorCol != shownCol_ || cursorRow != shownRow_) {
      const int col = std::min(cursorCol, cols), row = std::min(cursorRow, rows);
      SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(view_.Left + col - 1),
                                           static_cast<SHORT>(view_.Top + row - 1)});
    }
    shown_ = cells;
    shownCol_ = cursorCol;
    shownRow_ = cursorRow;
    shownValid_ = true;
  }

  // Reads every record waiting; keys go to `arrived`. False when the handle
  // said input was there but none could be read.
  bool Gather() {
    if (!active_ || !reading_) return true;
    bool readAny = false;
    for (;;) {
      DWORD waiting = 0;
      if (!GetNumberOfConsoleInputEvents(in_, &waiting) || waiting == 0) return readAny;
      INPUT_RECORD records[INPUT_BATCH];
      DWORD got = 0;
      if (!ReadConsoleInputW(in_, records, std::min<DWORD>(waiting, INPUT_BATCH), &got) ||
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
          TranslateConsoleKey(e, arrived_);
        } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
          // The window changed: draw everything again where it now begins.
          QueryView();
          shownValid_ = false;
        }
      }
    }
  }

  void PollKeys(std::deque<int>& keys) override {
    Gather();
    keys.insert(keys.end(), arrived_.begin(), arrived_.end());
    arrived_.clear();
  }

  void Beep() override {
    if (!active_) return;
    DWORD written = 0;
    WriteConsoleW(out_, L"\a", 1, &written, nullptr);
  }

  void Notice(std::string_view text) override {
    if (NoticesReachStderr()) WriteToStderr(NoticeLine(text));
  }
  bool NoticesReachStderr() const override { return !stderrIsConsole_; }

  bool DrawsWindow() const override { return true; }

  // Takes the console over; false when there is none to draw on.
  bool Start() {
    out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    reading_ = IsConsole(in_);
    // A batch file that sends the output elsewhere ("zvtimer > NUL") still
    // runs the timer at the console its keys come from.
    if (!IsConsole(out_) && reading_) {
      ownOut_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      out_ = ownOut_;
    }
    if (!IsConsole(out_)) {
      CloseOwnOutput();
      return false;
    }
    stderrIsConsole_ = IsConsole(GetStdHandle(STD_ERROR_HANDLE));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(out_, &info)) {
      view_ = info.srWindow;
      savedAttributes_ = info.wAttributes;
    }
    // https://no-color.org: set and not empty.
    const char* noColour = std::getenv("NO_COLOR");
    colours_ = noColour && *noColour ? Colours::None : Colours::Pc;
    cursorSaved_ = GetConsoleCursorInfo(out_, &savedCursor_) != 0;
    outModeSaved_ = GetConsoleMode(out_, &savedOutMode_) != 0;
    if (reading_) {
      inModeSaved_ = GetConsoleMode(in_, &savedInMode_) != 0;
      // Keys one by one without echo; Ctrl-C still goes to the control
      // handler. Quick edit goes off: a selection would halt every write.
      SetConsoleMode(in_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    }
    active_ = true;
    return true;
  }

  void Stop() {
    if (!active_) return;
    if (inModeSaved_) SetConsoleMode(in_, savedInMode_);
    if (outModeSaved_) SetConsoleMode(out_, savedOutMode_);
    if (cursorSaved_) SetConsoleCursorInfo(out_, &savedCursor_);
    SetConsoleTextAttribute(out_, savedAttributes_);
    active_ = false;
    CloseOwnOutput();
  }

  // The console input while it is watched for keys, or nothing.
  HANDLE KeyInput() const { return active_ && reading_ ? in_ : nullptr; }
  size_t KeysArrived() const { return arrived_.size(); }
  // The window changed: the screen is to be sent whole.
  bool NeedsRedraw() const { return !shownValid_; }

 private:
  void CloseOwnOutput() {
    if (ownOut_ != INVALID_HANDLE_VALUE) CloseHandle(ownOut_);
    ownOut_ = INVALID_HANDLE_VALUE;
  }
};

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
  ConsoleWaits(WinConsole& windows, Console& console) : windows_(windows), console_(console) {}

  // The directory is not watched here: the run looks at it every pass, or
  // watches it through `on.readable`.
  Wake WaitUntil(const timespec& deadline, const WakeOn& on) override {
    console_.Flush();
    HANDLE input = windows_.KeyInput();
    for (;;) {
      // The run acts on an interrupt at once.
      if (PendingInterrupt()) return Wake::Signal;
      const timespec now = Now();
      if (!Before(now, deadline)) return Wake::Deadline;
      // The interrupts' event, the console input while it is watched, then
      // the caller's handles (no handle may be given twice).
      std::vector<HANDLE> handles{InterruptWakeEvent()};
      if (input) handles.push_back(input);
      const DWORD first = static_cast<DWORD>(handles.size());
      handles.insert(handles.end(), on.readable.begin(), on.readable.end());
      const DWORD r = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                             FALSE, MillisecondsUntil(now, deadline));
      if (r == WAIT_OBJECT_0) return Wake::Signal;
      if (r >= WAIT_OBJECT_0 + first && r < WAIT_OBJECT_0 + handles.size()) return Wake::Readable;
      if (r == WAIT_OBJECT_0 + 1 && input) {
        const size_t before = windows_.KeysArrived();
        // A handle that stays signalled with nothing to read would make the
        // wait return at once forever: watch only the interrupts until the
        // deadline instead.
        if (!windows_.Gather()) input = nullptr;
        if (windows_.NeedsRedraw()) console_.Flush();
        if (on.key && windows_.KeysArrived() > before) return Wake::Key;
        continue;
      }
      if (r == WAIT_TIMEOUT) continue;  // the loop checks the deadline itself
      // The wait itself failed: sleep out the time rather than spin.
      Sleep(MillisecondsUntil(now, deadline));
      return Wake::Deadline;
    }
  }

 private:
  WinConsole& windows_;
  Console& console_;
};

}  // namespace

class Terminal::Impl {
 public:
  NoConsole none;
  WinConsole windows;
  ConsoleBackend* backend = &none;
};

Terminal::Terminal() : impl_(std::make_unique<Impl>()) {
  InstallInterruptHandlers();  // for the wake-up event; done already by main
  if (impl_->windows.Start()) impl_->backend = &impl_->windows;
}

Terminal::~Terminal() { Stop(); }

ConsoleBackend& Terminal::backend() { return *impl_->backend; }

std::unique_ptr<Waits> Terminal::MakeWaits(Console& console) {
  return std::make_unique<ConsoleWaits>(impl_->windows, console);
}

void Terminal::Stop() { impl_->windows.Stop(); }

}  // namespace zv
