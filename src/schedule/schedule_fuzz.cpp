// The schedule file as the operator may write it, through validation, the
// operator's check, the expansion into the event list and the preview, in
// memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/text_file.h"
#include "schedule/event_line.h"
#include "schedule/event_list.h"
#include "schedule/event_preview.h"
#include "schedule/next_event.h"
#include "schedule/schedule_check.h"
#include "schedule/schedule_file.h"
#include "testing/fuzz_support.h"
#include "text/utf8.h"

using namespace zv;

namespace {

// The schedule lines one by one as the reader must take them: the valid
// ones, and whether a line broke a rule.
struct LineByLine {
  std::vector<std::string> lines;
  bool sawScheduleLine = false;
  bool allValid = true;
};

LineByLine ReadLineByLine(TextFile& file) {
  LineByLine plain;
  std::string line;
  while (std::optional<PhysicalLine> read = ReadPhysicalLine(file, line, SCHEDULE_LINE_KEEP)) {
    // The last line counts without its line end as with one.
    if (!read->terminated) line += '\n';
    if (ClassifyLine(line) != LineKind::Schedule) continue;
    plain.sawScheduleLine = true;
    if (ParseScheduleLine(line).rule != ScheduleRule::None) {
      plain.allValid = false;
      break;
    }
    plain.lines.push_back(line);
  }
  return plain;
}

// Every event of the list against the schedule line it came from, and its
// event line against what the readers take back.
void CheckEventList(const LineByLine& plain, const Schedule& schedule, ExpansionDay day) {
  EventListGenerator generator(schedule, day);
  for (int d = FIRST_DAY_OFFSET; d <= LAST_DAY_OFFSET; ++d) {
    const unsigned bit = 1u << MaskPosition(WeekdayOfOffset(day.dayOfWeek, d));
    for (const std::string& text : plain.lines) {
      const ScheduleEntry e = ParseScheduleLine(text).entry;
      if ((e.days & bit) == 0) continue;
      const Event* event = generator.Next();
      fuzz::Check(event != nullptr, "event list shorter than the schedule asks");
      const std::string line = ComposeEventLine(*event);
      fuzz::Check(line.find('\n') == line.size() - 1, "line end inside an event line", line);
      fuzz::Check(line.size() <= MAX_LINE, "event line longer than the readers take", line);
      fuzz::Check(ParseEventLine(line) == *event, "event line does not read back", line);
      const int64_t secondsFromDay =
          int64_t{d} * 86400 + int64_t{e.hour} * 3600 + int64_t{e.minute} * 60;
      fuzz::Check(event->time == LocalToClockValue(day.year, day.month, day.day, secondsFromDay),
                  "event time differs from the wall-clock time", line);
      fuzz::Check(event->errorlevelToken == e.errorlevelToken, "errorlevel token differs", line);
      fuzz::Check(event->forcedFlag == e.forcedFlag, "forced flag differs", line);
      fuzz::Check(e.subject.starts_with(event->subject),
                  "subject is not a head of the schedule's subject", line);
      fuzz::Check(Utf8Length(event->subject) <= MAX_SUBJECT, "subject longer than its field", line);
    }
  }
  fuzz::Check(generator.Next() == nullptr, "event list longer than the schedule asks");
}

// The preview against runs one after another, each choosing from the whole
// list from its start.
void CheckPreview(const Schedule& schedule, int64_t now) {
  const std::vector<PreviewedEvent> preview = PreviewEvents(schedule, std::nullopt, now, 12);
  std::optional<int64_t> last;
  for (const PreviewedEvent& p : preview) {
    EventListGenerator list(schedule, ClockValueToLocal(now));
    NextEventChooser chooser(ReferenceTime(last, now), now);
    while (const Event* event = list.Next())
      if (chooser.Offer(*event)) break;
    fuzz::Check(chooser.Choice() && *chooser.Choice() == p.event,
                "the preview differs from the runs", ComposeEventLine(p.event));
    last = p.event.time;
    if (now < p.event.time) now = p.event.time;
  }
}

}  // namespace

// A zone with daylight saving unless the environment names one, so that a
// run depends on its input only.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "EST5EDT", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Schedule schedule;
  ScheduleReader reader(schedule);
  ReadSchedule(*TextFile::FromBytes(bytes), reader);
  LineByLine plain = ReadLineByLine(*TextFile::FromBytes(bytes));

  // The operator's check refuses exactly what the run refuses.
  size_t errors = 0;
  CheckSchedule(*TextFile::FromBytes(bytes), FunctionKeyLevels{}, [&errors](const Diagnostic& d) {
    if (d.severity == Severity::Error) ++errors;
  });
  const bool runAccepts = reader.Verdict() == ScheduleVerdict::Valid && schedule.HasAnyDay();
  fuzz::Check((errors == 0) == runAccepts, "check and run disagree");

  ScheduleVerdict expected = !plain.allValid         ? ScheduleVerdict::BrokenLine
                             : plain.sawScheduleLine ? ScheduleVerdict::Valid
                                                     : ScheduleVerdict::NoScheduleLine;
  fuzz::Check(reader.Verdict() == expected, "verdict differs from the line rules");
  if (reader.Verdict() != ScheduleVerdict::Valid) return 0;
  fuzz::Check(schedule.size() == plain.lines.size(), "the held schedule lost lines");

  // Wednesday 11 March 2026.
  CheckEventList(plain, schedule, ExpansionDay{2026, 3, 11, 3, 12, 0, 0, 0});
  if (schedule.HasAnyDay()) CheckPreview(schedule, 1773222600);
  return 0;
}
