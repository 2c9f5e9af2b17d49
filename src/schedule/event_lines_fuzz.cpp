// Arbitrary EVENTS.TMP and LASTEVEN.DAT (the input split at its first 0x00
// byte; without one there is no LASTEVEN.DAT) through both splits, the
// selection of the next event and the due rule, all in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "schedule/due_check.h"
#include "schedule/event_line.h"
#include "schedule/next_event.h"
#include "support/dos/text_file.h"
#include "support/fuzz_support.h"

using namespace zv;

namespace {

fuzz::FixedClock fixedClock;
// The lines of a file's bytes as every reader of the event files gets them.
std::vector<std::string> LinesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  auto file = TextFile::FromBytes(bytes);
  std::string line;
  while (file->ReadLine(line, MAX_LINE + 1) && !file->Eof()) lines.push_back(line);
  return lines;
}

// The first line, as the selection reads the last-event record.
std::string FirstLineOf(std::string_view bytes) {
  std::string line;
  TextFile::FromBytes(bytes)->ReadLine(line, MAX_LINE + 1);
  return line;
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "EST5EDT", 1);
  SetWallClock(&fixedClock);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\0');
  std::vector<std::string> lines = LinesOf(input.substr(0, cut));
  std::optional<std::string> lastEvent;
  if (cut != std::string_view::npos) lastEvent = FirstLineOf(input.substr(cut + 1));
  for (const std::string& line : lines) CheckSplits(line);

  const int64_t now = ReadClock();
  const int64_t reference = ReferenceTime(lastEvent, now);
  // A record up to a day ahead means the clock was set back; further ahead
  // it counts as now.
  fuzz::Check(reference <= now || reference - now <= RECORD_AHEAD_LIMIT,
              "reference time further ahead than a record may be");
  std::optional<std::string> next = ChooseNextEventLine(lines, reference, now);
  fuzz::Check(next.has_value() == !lines.empty(), "choice does not fit the list");
  if (!next) return 0;

  bool found = false;
  bool earlierQualified = false;
  for (const std::string& line : lines) {
    if (line == *next) {
      found = true;
      break;
    }
    earlierQualified = earlierQualified || QualifiesAsNextEvent(line, reference, now);
  }
  fuzz::Check(found, "the choice is no line of the event list", *next);
  fuzz::Check(!earlierQualified, "an earlier line qualified", *next);
  fuzz::Check(QualifiesAsNextEvent(*next, reference, now) || *next == lines.back(),
              "a line that does not qualify chosen while not the last", *next);

  if (IsEventDue(*next, now))
    fuzz::Check(SplitEventLine(*next).eventTime <= now, "due before its time", *next);
  return 0;
}
