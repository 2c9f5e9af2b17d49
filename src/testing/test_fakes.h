#pragma once
// Fakes for the seams, for tests only: a wall clock you set, waits whose
// time you advance, a console backend with keys you type, a service manager
// that keeps what it is told, and a scratch directory to run in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "console/console.h"
#include "dos/text_file.h"
#include "platform/clock.h"
#include "platform/processes.h"
#include "platform/service_manager.h"
#include "platform/signals.h"
#include "platform/tick_timer.h"
#include "platform/wall_wait.h"
#include "platform/work_dir.h"
#include "text/utf8.h"

namespace zv::testing {

// Settings that pass every rule: no log, F1 150, F10 250, the others unused.
inline constexpr char VALID_SETTINGS[] =
    "Logging = N\nLogDirectory = none\n"
    "F1 = 150\nF2 = 0\nF3 = 0\nF4 = 0\nF5 = 0\nF6 = 0\nF7 = 0\nF8 = 0\nF9 = 0\nF10 = 250\n";

// A service manager that keeps every notice it is sent.
struct FakeServiceManager : ServiceManager {
  void Notify(std::string_view state) override { notices.emplace_back(state); }
  std::vector<std::string> notices;
};

// A wall clock you set: it holds a clock value (Unix time) and gives it with
// no hundredths.
struct FakeClock : WallClock {
  int64_t now = 0;
  ClockReading Read() override { return ClockReading{now, 0}; }
  // The local wall-clock time given, in the zone TZ names when it is set.
  void Set(int year, int month, int day, int hour, int minute, int second = 0) {
    now = LocalToClockValue(year, month, day, int64_t{hour} * 3600 + int64_t{minute} * 60 + second);
  }
  DosDateTime Local() const { return ClockValueToLocal(now); }
  void Advance(int64_t seconds) { now += seconds; }
};

// TZ as a test sets it, and back as it was when the test ends.
class ScopedTimeZone {
 public:
  ScopedTimeZone() {
    const char* tz = std::getenv("TZ");
    hadTz_ = tz != nullptr;
    if (tz) savedTz_ = tz;
  }
  explicit ScopedTimeZone(const char* tz) : ScopedTimeZone() { Set(tz); }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
  ~ScopedTimeZone() { Set(hadTz_ ? savedTz_.c_str() : nullptr); }
  // nullptr unsets TZ.
  static void Set(const char* tz) {
    if (tz) {
      setenv("TZ", tz, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool hadTz_ = false;
  std::string savedTz_;
};

// Waits whose monotonic time moves only while the code waits (or a test
// says so), one tick (92 s / 1675) at a time. When a clock is attached it
// moves with them.
struct FakeWaits : Waits {
  int64_t tick = 0;   // the monotonic tick count now
  int64_t slept = 0;  // all ticks waited so far
  int waits = 0;      // calls of WaitUntil
  FakeClock* clock = nullptr;
  // Things to do (type keys, add files) when the ticks waited reach a count.
  std::vector<std::pair<int64_t, std::function<void()>>> at;
  // When set, a wait that wakes on keys ends after the tick at which this
  // says a key has arrived, as the terminal's wait does.
  std::function<bool()> keyArrived;
  // Set: every wait ends after one tick, as a spurious wake-up would.
  bool wakeAfterOneTick = false;

  timespec Now() override { return MonotonicTickInstant(tick); }
  // Like the terminal's wait, ends early when an interrupting signal came.
  Wake WaitUntil(const timespec& deadline, const WakeOn& on) override {
    ++waits;
    const int64_t target = MonotonicTicksAt(deadline);
    while (tick < target) {
      Advance(1);
      if (PendingInterrupt()) return Wake::Signal;
      if (on.key && keyArrived && keyArrived()) return Wake::Key;
      if (wakeAfterOneTick) return Wake::Signal;
    }
    return Wake::Deadline;
  }
  void Advance(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      ++tick;
      ++slept;
      if (clock) {
        // whole seconds passed at this tick, on the 1675 per 92 s scale
        if ((slept * 92) / 1675 != ((slept - 1) * 92) / 1675) clock->Advance(1);
      }
      for (auto& [when, what] : at)
        if (when == slept && what) what();
    }
  }
};

// The run's wait on fake waits: their ticks move (and the clock with them)
// until the clock reaches the moment, the limit of ticks runs out, a key
// arrives (per the waits' `keyArrived`, when asked), a signal comes,
// `directoryNews` says a name appeared, or a test's action sets the clock:
// a clock that moves other than by the ticks was set, which the system tells
// at once.
struct FakeWallWait : WallWait {
  FakeWallWait(FakeWaits& waits, FakeClock& clock) : waits_(waits), clock_(clock) {}
  bool watching = true;
  bool directoryNews = false;   // set by a test's action; taken by the wait
  std::vector<WallWake> wakes;  // every wait's end, in order

  WallWake Wait(int64_t unixNs, int32_t atMostTicks, bool wakeOnKey) override {
    wakes.push_back(WaitOnce(unixNs, atMostTicks, wakeOnKey));
    return wakes.back();
  }
  bool WatchesDirectory() const override { return watching; }

 private:
  WallWake WaitOnce(int64_t unixNs, int32_t atMostTicks, bool wakeOnKey) {
    for (int32_t n = 1;; ++n) {
      const int64_t before = clock_.now;
      waits_.Advance(1);
      if (PendingInterrupt()) return WallWake::Signal;
      if (clock_.now != before && clock_.now != before + 1) return WallWake::ClockSet;
      if (clock_.now * 1000000000 >= unixNs) return WallWake::Time;
      if (atMostTicks > 0 && n >= atMostTicks) return WallWake::Time;
      if (wakeOnKey && waits_.keyArrived && waits_.keyArrived()) return WallWake::Key;
      if (watching && directoryNews) {
        directoryNews = false;
        return WallWake::Directory;
      }
    }
  }
  FakeWaits& waits_;
  FakeClock& clock_;
};

class FakeBackend : public ConsoleBackend {
 public:
  std::deque<int> typed;  // PC key codes waiting to be polled
  std::vector<std::string> notices;
  int presents = 0;
  int beeps = 0;
  bool window = true;                // false: a run without a window, as under a service
  int cursorCol = 0, cursorRow = 0;  // as last presented, screen coordinates
  void Present(const ScreenCells&, int col, int row) override {
    ++presents;
    cursorCol = col;
    cursorRow = row;
  }
  void PollKeys(std::deque<int>& keys) override {
    while (!typed.empty()) {
      keys.push_back(typed.front());
      typed.pop_front();
    }
  }
  void Beep() override { ++beeps; }
  void Notice(std::string_view text) override { notices.emplace_back(text); }
  bool DrawsWindow() const override { return window; }
  void TypeExtended(int scan) {
    typed.push_back(0);
    typed.push_back(scan);
  }
};

// A disk that fails the reads of the file `path` with EIO once `after` bytes
// of it have been read; every other file reads as the system reads it.
struct ReadFault : FileReader {
  ReadFault(std::string failing, size_t failAfter) : path(std::move(failing)), after(failAfter) {}
  std::ptrdiff_t Read(int fd, const std::string& file, size_t done, char* buf,
                      size_t size) const override {
    if (file == path) {
      if (done >= after) {
        errno = EIO;
        return -1;
      }
      size = std::min(size, after - done);
    }
    return FileReader::Read(fd, file, done, buf, size);
  }
  std::string path;
  size_t after = 0;
};

// The directory `path` as a working directory, shown in messages as
// `shownName` (by default as the current directory: its files by their names
// alone); the test stops when it cannot be opened.
inline WorkDir OpenWorkDir(const std::string& path, std::string shownName = "") {
  FileFailure failure;
  std::optional<WorkDir> dir = WorkDir::Open(path, std::move(shownName), &failure);
  if (!dir) throw std::runtime_error(path + ": " + failure.reason);
  return std::move(*dir);
}

// A fresh scratch directory for a test, removed afterwards: the working
// directory handed to the code under test (`work()`, or the ScratchDir
// itself where a WorkDir is asked for). The process's current directory is
// left alone; a test names a file in it as `dir / "NAME"`. Messages show
// its files by their names alone, as for a current directory; `ShownAs`
// opens it again under a name given with --dir.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zvtest.XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp");
    path_ = buf.data();
    work_ = OpenWorkDir(path_.string());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The file `name` in it (an absolute name as it is).
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const WorkDir& work() const { return *work_; }
  WorkDir ShownAs(std::string shownName) const {
    return OpenWorkDir(path_.string(), std::move(shownName));
  }
  // Implicit: the scratch directory is what a test hands on as the working one.
  operator const WorkDir&() const { return *work_; }

 private:
  std::filesystem::path path_;
  std::optional<WorkDir> work_;
};

inline void WriteBytes(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}
inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline bool Exists(const std::string& name) { return std::filesystem::exists(name); }
// A directory that is not empty where a file is to be written: nothing can
// create, replace or remove a file of that name (EISDIR).
inline void PlantBusyDirectory(const std::string& name) {
  std::filesystem::create_directory(name);
  WriteBytes(name + "/keep", "x");
}

// All seams replaced by fakes, a blank console and a scratch directory, for
// the life of the fixture.
// What the screen looked like at one moment: its cells, the cursor
// (relative to the window then current) and the colour then set.
struct ScreenShot {
  ScreenCells cells{};
  int x = 0, y = 0;
  uint8_t attr = 0;
  bool taken = false;

  const Cell& at(int col, int row) const { return cells[CellIndex(col, row)]; }
  std::string text(int col, int row, int len) const;
};

struct FakeWorld : ::testing::Test {
  FakeWorld() {
    waits.clock = &clock;
    clock.Set(2026, 3, 11, 5, 50, 0);  // a Wednesday
    console.Reset();
  }
  // The screen text of one row (screen coordinates from 1), code page 437
  // characters as Unicode, as UTF-8.
  std::string RowText(int row, int fromCol = 1, int toCol = SCREEN_COLS) const;
  // Where the console's cursor stands now, in screen coordinates.
  std::pair<int, int> Cursor() {
    console.Flush();
    return {backend.cursorCol, backend.cursorRow};
  }
  ScreenShot Shoot() {
    ScreenShot shot;
    shot.cells = console.Contents();
    std::tie(shot.x, shot.y) = Cursor();
    shot.attr = console.CurrentAttribute();
    shot.taken = true;
    return shot;
  }

  // New York's rules, set before the clock is.
  ScopedTimeZone zone{"EST5EDT"};
  FakeClock clock;
  FakeWaits waits;
  // The run's wait on them, watching the directory.
  FakeWallWait wallWait{waits, clock};
  Ticks ticks{waits, 0};
  FakeBackend backend;
  Console console{&backend};
  ScratchDir dir;
};

// A process other than this one that runs on this host while the test
// does (its parent), as a lock record names it: another live timer.
inline ProcessIdentity AnotherLiveProcess() {
  ProcessIdentity other = OwnProcess();
  other.pid = ::getppid();
  other.started = ProcessStartTime(other.pid).value_or("");
  return other;
}

// A wide character's second cell adds nothing: a row reads as its text.
inline std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c != WIDE_CHAR_TAIL) AppendUtf8(out, c);
  return out;
}

inline std::string ScreenShot::text(int col, int row, int len) const {
  std::string out;
  for (int c = col; c < col + len; ++c) out += EncodeUtf8(at(c, row).ch);
  return out;
}

inline std::string FakeWorld::RowText(int row, int fromCol, int toCol) const {
  std::string out;
  for (int col = fromCol; col <= toCol; ++col) out += EncodeUtf8(console.CellAt(col, row).ch);
  return out;
}

// A name for a parameterised case that a reader can tell apart: its index
// and the letters and digits of the text it is about, the rest as "_"
// (gtest allows nothing else), so that the names stay the same in every
// build.
inline std::string CaseName(size_t index, std::string_view text) {
  std::string name = std::to_string(index) + "_";
  for (char c : text.substr(0, 40)) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (plain)
      name += c;
    else if (name.back() != '_')
      name += '_';
  }
  while (name.back() == '_') name.pop_back();
  return name;
}

}  // namespace zv::testing
