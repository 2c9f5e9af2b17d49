// Arbitrary EVENTS.TMP and LASTEVEN.DAT (the input split at its first 0x00
// byte; without one there is no LASTEVEN.DAT) through both splits, the
// selection of the next event, its announcement and the due check.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "schedule/event_line.h"
#include "schedule/next_event.h"
#include "schedule/schedule.h"
#include "screen/main_window.h"
#include "support/dos/text_file.h"
#include "support/fuzz_support.h"

using namespace zv;

namespace {

fuzz::FixedClock fixedClock;
fuzz::QuietBackend quietBackend;

// The main window's status rows, in screen coordinates.
constexpr int kWindowLeft = 10, kWindowTop = 5, kFrameRight = 71;
constexpr int kNextEventRow = kWindowTop + 5, kSubjectRow = kWindowTop + 7;

// The lines of a file as every reader of the event files gets them.
std::vector<std::string> LinesOf(const char* name) {
  std::vector<std::string> lines;
  auto file = TextFile::Open(name, OpenMode::Read);
  if (!file) return lines;
  std::string line;
  while (file->ReadLine(line, MAX_LINE + 1) && !file->Eof()) lines.push_back(line);
  return lines;
}

void CheckSplits(const std::string& line) {
  EventFields full = SplitEventLine(line);
  SelectionFields sel = SplitForSelection(line);
  fuzz::Check(full.eventTime == sel.eventTime, "the splits disagree on the time", line);
  fuzz::Check(full.forcedFlag == sel.forcedFlag, "the splits disagree on the flag", line);
  fuzz::Check(full.subject.find('\n') == std::string::npos, "line end in the subject", line);
  fuzz::Check(full.forcedFlag.find_first_of(" \t\n") == std::string::npos, "separator in the flag",
              line);
  if (IsShownAsForced(full.forcedFlag))
    fuzz::Check(!IsUnforcedForSelection(full.forcedFlag), "a flag both forced and unforced", line);
}

// The announcement writes its two rows and nothing else of the screen.
void CheckAnnouncementRows(const ScreenCells& before) {
  const ScreenCells& after = ScreenContents();
  for (size_t i = 0; i < after.size(); ++i) {
    int col = static_cast<int>(i % SCREEN_COLS) + 1, row = static_cast<int>(i / SCREEN_COLS) + 1;
    bool statusText =
        (row == kNextEventRow || row == kSubjectRow) && col > kWindowLeft && col < kFrameRight;
    if (!statusText && !(before[i] == after[i])) fuzz::Fail("announcement wrote outside its rows");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchDirectory();
  setenv("TZ", "EST5EDT", 1);
  SetWallClock(&fixedClock);
  SetConsoleBackend(&quietBackend);
  ConsoleReset();
  DrawMainWindow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\0');
  DeleteFile(NEXT_EVENT_FILE);
  DeleteFile(LAST_EVENT_FILE);
  fuzz::WriteBytes(EVENT_LIST_FILE, input.substr(0, cut));
  if (cut != std::string_view::npos) fuzz::WriteBytes(LAST_EVENT_FILE, input.substr(cut + 1));

  std::vector<std::string> lines = LinesOf(EVENT_LIST_FILE);
  for (const std::string& line : lines) CheckSplits(line);

  int selected = SelectNextEvent();
  fuzz::Check(selected == 0 || selected == 5, "selection result neither 0 nor 5");
  fuzz::Check((selected == 0) == !lines.empty(), "selection result does not fit the list");
  if (selected != 0) return 0;

  std::string next = fuzz::ReadBytes(NEXT_EVENT_FILE);
  bool found = false;
  for (const std::string& line : lines) found = found || next == fuzz::OnDisk(line);
  fuzz::Check(found, "NEXTEVEN.DAT is no line of the event list", next);

  ScreenCells before = ScreenContents();
  int announced = AnnounceNextEvent();
  fuzz::Check(announced == 0, "a selected event was not announced", next);
  fuzz::Check(fuzz::OnDisk(KeptNextEventLine()) == next, "kept line differs from NEXTEVEN.DAT",
              next);
  CheckAnnouncementRows(before);

  DueResult due = CheckEventDue();
  fuzz::Check(due.status != DueStatus::RecordFailed, "LASTEVEN.DAT could not be written");
  if (due.status == DueStatus::Due) {
    fuzz::Check(due.errorlevel == SplitEventLine(KeptNextEventLine()).errorlevel,
                "wrong errorlevel");
    fuzz::Check(fuzz::ReadBytes(LAST_EVENT_FILE) == next, "LASTEVEN.DAT differs from the event",
                next);
  }
  return 0;
}
