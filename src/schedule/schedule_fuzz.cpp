// The schedule file as the operator may write it, through validation and
// the expansion into the event list, in memory.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "schedule/event_line.h"
#include "schedule/event_list.h"
#include "schedule/schedule_check.h"
#include "schedule/schedule_file.h"
#include "support/console/utf8.h"
#include "support/dos/text_file.h"
#include "support/fuzz_support.h"

using namespace zv;

namespace {

// The schedule lines the way the expansion must see them, read apart from
// the compact form, and whether each passes the rules.
struct PlainSchedule {
  std::vector<ScheduleEntry> entries;
  bool sawScheduleLine = false;
  bool allValid = true;
};

PlainSchedule ReadPlain(TextFile& file) {
  PlainSchedule plain;
  std::string line;
  while (std::optional<PhysicalLine> read = ReadPhysicalLine(file, line, SCHEDULE_LINE_KEEP)) {
    if (!read->terminated) break;
    if (ClassifyLine(line) != LineKind::Schedule) continue;
    plain.sawScheduleLine = true;
    if (!IsValidScheduleLine(line)) {
      plain.allValid = false;
      break;
    }
    plain.entries.push_back(ParseScheduleLine(line));
  }
  return plain;
}

// Every event line of the list: its line end, its length, and what the
// split gives back against the schedule line it came from.
void CheckEventList(const std::vector<ScheduleEntry>& entries, const CompactSchedule& schedule,
                    ExpansionDay day) {
  EventListGenerator generator(schedule, day);
  // The direct conversion depends on the day and the time of day only, so
  // it is made once for each distinct pair: a schedule of many lines at few
  // times then costs few conversions, and each line is still checked.
  std::vector<std::pair<int64_t, int64_t>> direct;  // sorted by the first
  // Behind its time, an entry's line is the same on every day whose time
  // has as many digits: the first such line is taken apart in full, the
  // later ones are held against it.
  std::vector<std::string> checkedTail(entries.size());
  std::vector<size_t> checkedTimeDigits(entries.size(), 0);
  std::string line;
  for (int d = FIRST_DAY_OFFSET; d <= LAST_DAY_OFFSET; ++d) {
    int weekday = (day.dayOfWeek + d + 7) % 7;
    size_t maskPos = static_cast<size_t>(weekday == 0 ? 6 : weekday - 1);
    for (size_t i = 0; i < entries.size(); ++i) {
      const ScheduleEntry& e = entries[i];
      if (e.dayMask[maskPos] != '*') continue;
      std::optional<std::string_view> next = generator.Next();
      fuzz::Check(next.has_value(), "event list shorter than the schedule asks");
      line.assign(*next);
      fuzz::Check(!line.empty() && line.back() == '\n', "event line without its line end", line);
      fuzz::Check(line.find('\n') == line.size() - 1, "line end inside an event line", line);
      fuzz::Check(line.size() <= MAX_LINE, "event line longer than the readers take", line);

      // The direct conversion, against the expansion's cached one.
      const int64_t secondsFromDay =
          int64_t{d} * 86400 + int64_t{e.hour} * 3600 + int64_t{e.minute} * 60;
      auto at = std::lower_bound(direct.begin(), direct.end(),
                                 std::pair<int64_t, int64_t>{secondsFromDay, INT64_MIN});
      if (at == direct.end() || at->first != secondsFromDay)
        at = direct.insert(
            at, {secondsFromDay, LocalToClockValue(day.year, day.month, day.day, secondsFromDay)});
      const int64_t when = at->second;
      char time[24];
      const size_t timeDigits =
          static_cast<size_t>(std::to_chars(time, time + sizeof time, when).ptr - time);
      fuzz::Check(std::string_view(line).starts_with(std::string_view(time, timeDigits)),
                  "event line does not begin with its time", line);
      std::string_view tail = std::string_view(line).substr(std::min(timeDigits, line.size()));
      if (checkedTimeDigits[i] == timeDigits) {
        // The same tail behind the same time text splits as the line
        // checked in full did.
        fuzz::Check(tail == checkedTail[i], "an entry's line differs between days", line);
        continue;
      }
      SelectionFields sel = SplitForSelection(line);
      fuzz::Check(sel.eventTime == when, "event time does not split back", line);
      EventFields f = SplitEventLine(line);
      fuzz::Check(f.errorlevel == WrapTo16Bits(LeadingNumberOrZero(e.errorlevelToken)),
                  "errorlevel does not split back", line);
      fuzz::Check(f.forcedFlag == e.forcedFlag, "forced flag does not split back", line);
      fuzz::Check(e.subject.compare(0, f.subject.size(), f.subject) == 0,
                  "subject is not a head of the schedule's subject", line);
      fuzz::Check(Utf8Length(f.subject) <= MAX_SUBJECT, "subject longer than its field", line);
      fuzz::Check(line == ComposeEventLine(f.eventTime, e.errorlevelToken, f.forcedFlag, e.subject),
                  "event line differs from the composed one", line);
      fuzz::Check(sel.eventTime == f.eventTime && sel.forcedFlag == f.forcedFlag,
                  "the two splits disagree", line);
      checkedTail[i] = tail;
      checkedTimeDigits[i] = timeDigits;
    }
  }
  fuzz::Check(!generator.Next().has_value(), "event list longer than the schedule asks");
}

}  // namespace

// A zone with daylight saving unless the environment names one, so that a
// run depends on its input only; a set TZ also keeps the C library from
// looking at the system zone's file at every conversion.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "EST5EDT", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // One decoded copy, rewound for each reader.
  std::unique_ptr<TextFile> file = TextFile::FromBytes(bytes);
  ScheduleReader reader;
  ReadSchedule(*file, reader);
  file->Rewind();
  PlainSchedule plain = ReadPlain(*file);

  // The operator's check refuses exactly what the run refuses.
  const int16_t noKeys[10] = {};
  file->Rewind();
  FileCheck check = CheckSchedule(*file, noKeys);
  const bool runAccepts =
      reader.Verdict() == ScheduleVerdict::Valid && reader.Schedule().HasAnyDay();
  fuzz::Check((check.Count(Severity::Error) == 0) == runAccepts, "check and run disagree");

  ScheduleVerdict expected = !plain.allValid         ? ScheduleVerdict::BrokenLine
                             : plain.sawScheduleLine ? ScheduleVerdict::Valid
                                                     : ScheduleVerdict::NoScheduleLine;
  fuzz::Check(reader.Verdict() == expected, "verdict differs from the line rules");
  if (reader.Verdict() != ScheduleVerdict::Valid) return 0;
  fuzz::Check(reader.Schedule().size() == plain.entries.size(), "compact form lost lines");

  bool anyDay = false;
  for (const ScheduleEntry& e : plain.entries)
    anyDay = anyDay || e.dayMask.find('*') != std::string::npos;
  fuzz::Check(reader.Schedule().HasAnyDay() == anyDay, "days of the compact form differ");

  // Wednesday 11 March 2026.
  CheckEventList(plain.entries, reader.Schedule(), ExpansionDay{2026, 3, 11, 3, 12, 0, 0, 0});
  return 0;
}
