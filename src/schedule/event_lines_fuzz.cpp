// Arbitrary EVENTS.TMP and LASTEVEN.DAT (the input split at its first 0x00
// byte; without one there is no LASTEVEN.DAT) through the split, the
// selection of the next event and the due rule, all in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/text_file.h"
#include "schedule/due_check.h"
#include "schedule/event_line.h"
#include "schedule/next_event.h"
#include "testing/fuzz_support.h"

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

void CheckSplit(const std::string& line) {
  Event event = ParseEventLine(line);
  fuzz::Check(event.subject.find('\n') == std::string::npos, "line end in the subject", line);
  fuzz::Check(event.forcedFlag.find_first_of(" \t\n") == std::string::npos, "separator in the flag",
              line);
  if (event.IsShownAsForced())
    fuzz::Check(!event.IsUnforcedForSelection(), "a flag both forced and unforced", line);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "EST5EDT", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\0');
  std::vector<std::string> lines = LinesOf(input.substr(0, cut));
  std::optional<std::string> lastEvent;
  if (cut != std::string_view::npos) lastEvent = FirstLineOf(input.substr(cut + 1));
  std::vector<Event> events;
  for (const std::string& line : lines) {
    CheckSplit(line);
    events.push_back(ParseEventLine(line));
  }

  const int64_t now = fixedClock.Read().seconds;
  const int64_t reference = ReferenceTime(LastEventTime(lastEvent), now);
  // A record up to a day ahead means the clock was set back; further ahead
  // it counts as now.
  fuzz::Check(reference <= now || reference - now <= RECORD_AHEAD_LIMIT,
              "reference time further ahead than a record may be");
  NextEventChooser chooser(reference, now);
  size_t chosen = 0;
  while (chosen < events.size() && !chooser.Offer(events[chosen])) ++chosen;
  fuzz::Check(chooser.Choice().has_value() == !events.empty(), "choice does not fit the list");
  if (!chooser.Choice()) return 0;
  const Event& next = *chooser.Choice();
  if (chosen == events.size()) --chosen;  // none qualified: the last

  fuzz::Check(next == events[chosen], "the choice is not the event offered");
  for (size_t i = 0; i < chosen; ++i)
    fuzz::Check(!QualifiesAsNextEvent(events[i], reference, now), "an earlier event qualified",
                lines[i]);
  fuzz::Check(chooser.Qualified() == QualifiesAsNextEvent(next, reference, now),
              "the chooser misjudged its choice", lines[chosen]);
  fuzz::Check(chooser.Qualified() || chosen == events.size() - 1,
              "an event that does not qualify chosen while not the last", lines[chosen]);
  if (IsEventDue(next, now)) fuzz::Check(next.time <= now, "due before its time", lines[chosen]);
  return 0;
}
