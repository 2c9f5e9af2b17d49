// The schedule file as the operator may write it, through validation and
// the expansion into the event list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "schedule/event_line.h"
#include "schedule/event_list.h"
#include "schedule/schedule_check.h"
#include "schedule/schedule.h"
#include "schedule/schedule_file.h"
#include "support/console/utf8.h"
#include "support/dos/text_file.h"
#include "support/fuzz_support.h"

using namespace zv;

namespace {

fuzz::FixedClock fixedClock;

// The schedule lines the way the expansion must see them.
std::vector<ScheduleEntry> ScheduleEntries() {
  std::vector<ScheduleEntry> entries;
  auto file = TextFile::Open(SCHEDULE_FILE, OpenMode::Read);
  if (!file) fuzz::Fail("schedule file vanished");
  std::string line;
  while (std::optional<PhysicalLine> read = ReadPhysicalLine(*file, line, SCHEDULE_LINE_KEEP)) {
    if (!read->terminated) break;
    if (ClassifyLine(line) == LineKind::Schedule) entries.push_back(ParseScheduleLine(line));
  }
  return entries;
}

// Every event line of the list: its line end, its length, and what the
// split gives back against the schedule line it came from.
void CheckEventList(const std::string& onDisk) {
  std::vector<ScheduleEntry> entries = ScheduleEntries();
  DosDateTime today = ClockValueToLocal(fixedClock.now);

  size_t pos = 0;
  for (int d = FIRST_DAY_OFFSET; d <= LAST_DAY_OFFSET; ++d) {
    int weekday = (today.dayOfWeek + d + 7) % 7;
    size_t maskPos = static_cast<size_t>(weekday == 0 ? 6 : weekday - 1);
    for (const ScheduleEntry& e : entries) {
      if (e.dayMask[maskPos] != '*') continue;
      size_t end = onDisk.find('\n', pos);
      fuzz::Check(end != std::string::npos, "event list shorter than the schedule asks",
                  onDisk.substr(pos));
      std::string_view raw = std::string_view(onDisk).substr(pos, end + 1 - pos);
      pos = end + 1;
      fuzz::Check(raw.size() >= 2 && raw[raw.size() - 2] == '\r', "event line without CR LF", raw);
      std::string line(raw.substr(0, raw.size() - 2));
      fuzz::Check(line.find('\r') == std::string::npos, "CR inside an event line", raw);
      line += '\n';
      fuzz::Check(line.size() <= MAX_LINE, "event line longer than the readers take", line);

      int64_t when =
          LocalToClockValue(today.year, today.month, today.day,
                            int64_t{d} * 86400 + int64_t{e.hour} * 3600 + int64_t{e.minute} * 60);
      EventFields f = SplitEventLine(line);
      fuzz::Check(f.eventTime == when, "event time does not split back", line);
      fuzz::Check(f.errorlevel == WrapTo16Bits(LeadingNumberOrZero(e.errorlevelToken)),
                  "errorlevel does not split back", line);
      fuzz::Check(f.forcedFlag == e.forcedFlag, "forced flag does not split back", line);
      fuzz::Check(e.subject.compare(0, f.subject.size(), f.subject) == 0,
                  "subject is not a head of the schedule's subject", line);
      fuzz::Check(Utf8Length(f.subject) <= MAX_SUBJECT, "subject longer than its field", line);
      fuzz::Check(line == ComposeEventLine(f.eventTime, e.errorlevelToken, f.forcedFlag, e.subject),
                  "event line differs from the composed one", line);
      SelectionFields sel = SplitForSelection(line);
      fuzz::Check(sel.eventTime == f.eventTime && sel.forcedFlag == f.forcedFlag,
                  "the two splits disagree", line);
    }
  }
  fuzz::Check(pos == onDisk.size(), "event list longer than the schedule asks", onDisk.substr(pos));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchDirectory();
  setenv("TZ", "EST5EDT", 1);
  SetWallClock(&fixedClock);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteBytes(SCHEDULE_FILE, std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::WriteBytes(EVENT_LIST_FILE, "stale\r\n");
  int valid = ValidateSchedule();
  fuzz::Check(valid == 0 || valid == 1, "validation result neither 0 nor 1");
  int expanded = ExpandEventList();
  // The operator's check refuses exactly what the run refuses.
  const int16_t noKeys[10] = {};
  FileCheck check = CheckScheduleFile(noKeys);
  fuzz::Check((check.Count(Severity::Error) == 0) == (expanded == 0), "check and run disagree");
  if (valid != 0) {
    fuzz::Check(expanded == SCHEDULE_INVALID, "refused schedule not reported");
    fuzz::Check(!std::filesystem::exists(EVENT_LIST_FILE), "stale event list kept");
    return 0;
  }
  if (expanded == SCHEDULE_INVALID) {
    // Only a schedule without a single "*" yields nothing.
    fuzz::Check(!std::filesystem::exists(EVENT_LIST_FILE), "stale event list kept");
    for (const ScheduleEntry& e : ScheduleEntries())
      fuzz::Check(e.dayMask.find('*') == std::string::npos, "events lost: schedule has a day");
    return 0;
  }
  fuzz::Check(expanded == 0, "expansion of a valid schedule failed");
  CheckEventList(fuzz::ReadBytes(EVENT_LIST_FILE));
  return 0;
}
