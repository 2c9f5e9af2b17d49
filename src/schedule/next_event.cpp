#include "schedule/next_event.h"

#include <vector>

#include "schedule/event_line.h"
#include "schedule/schedule.h"
#include "screen/main_window.h"
#include "support/dos/clock.h"
#include "support/dos/text_file.h"
#include "support/files.h"

namespace zv {

namespace {

// Set once by the announcement; the due check records it unchanged.
std::string keptNextEventLine;

std::optional<std::string> ReadFirstLine(const char* name) {
  auto file = TextFile::Open(name, OpenMode::Read);
  if (!file) return std::nullopt;
  std::string line;
  bool got = file->ReadLine(line, MAX_LINE + 1);
  file->Close();
  if (!got) return std::string();
  return line;
}

}  // namespace

const std::string& KeptNextEventLine() { return keptNextEventLine; }

int64_t ReferenceTime(const std::optional<std::string>& lastEventLine, int64_t now) {
  if (!lastEventLine) return now;
  std::optional<int64_t> last = ParseLeadingNumber(*lastEventLine);
  if (!last) return now;
  // A record a little ahead of the clock means the clock was set back: the
  // events up to the record have fired and must not fire again. One far
  // ahead is taken for a broken record that must not block the schedule.
  // (Being later, it is at most 2^64 - 1 ahead: the unsigned difference is exact.)
  if (*last > now && static_cast<uint64_t>(*last) - static_cast<uint64_t>(now) > RECORD_AHEAD_LIMIT)
    return now;
  return *last;
}

bool QualifiesAsNextEvent(const SelectionFields& fields, int64_t referenceTime, int64_t now) {
  if (fields.eventTime <= referenceTime) return false;
  return !(IsUnforcedForSelection(fields.forcedFlag) && fields.eventTime <= now);
}

bool QualifiesAsNextEvent(std::string_view line, int64_t referenceTime, int64_t now) {
  return QualifiesAsNextEvent(SplitForSelection(line), referenceTime, now);
}

std::optional<size_t> ChooseNextEvent(const std::vector<SelectionFields>& list, int64_t referenceTime,
                                      int64_t now) {
  return ChooseNextEventIn(
      list.size(), [&list](size_t i) -> const SelectionFields& { return list[i]; }, referenceTime, now);
}

int ReadLastEventRecord(std::optional<std::string>& last) {
  // A missing or empty record means no record; one that is there but cannot
  // be read must not.
  last.reset();
  if (!NameExists(LAST_EVENT_FILE)) return 0;
  auto file = TextFile::Open(LAST_EVENT_FILE, OpenMode::ReadNoFollow);
  if (!file) return RECORD_UNREADABLE;
  std::string line;
  last = file->ReadLine(line, MAX_LINE + 1) ? line : std::string();
  file->Close();
  return 0;
}

int SelectNextEvent() {
  int64_t now = ReadClock();
  std::optional<std::string> last;
  if (ReadLastEventRecord(last) != 0) return RECORD_UNREADABLE;
  int64_t reference = ReferenceTime(last, now);

  auto list = TextFile::Open(EVENT_LIST_FILE, OpenMode::Read);
  if (!list) return 5;
  std::vector<std::string> lines;
  std::vector<SelectionFields> fields;
  std::string line;
  while (list->ReadLine(line, MAX_LINE + 1) && !list->Eof()) lines.push_back(line);
  list->Close();
  fields.reserve(lines.size());
  for (const std::string& l : lines) fields.push_back(SplitForSelection(l));
  std::optional<size_t> chosen = ChooseNextEvent(fields, reference, now);
  // An empty list leaves nothing to wait for.
  if (!chosen) return 5;
  const std::string* choice = &lines[*chosen];

  DeleteFile(NEXT_EVENT_FILE);
  auto out = TextFile::Open(NEXT_EVENT_FILE, OpenMode::Write);
  if (!out) return 5;
  bool written = out->Write(*choice);
  if (!out->Close() || !written) return 5;
  return 0;
}

std::string NextEventRowText(std::string_view line) {
  EventFields fields = SplitEventLine(line);
  DosDateTime when = ClockValueToLocal(fields.eventTime);
  std::string text = " Next event: ";
  text += FormatDateLabel(when.day, when.month, when.hour, when.minute);
  text += IsShownAsForced(fields.forcedFlag) ? " (forced) " : " (unforced) ";
  return text;
}

std::string SubjectRowText(std::string_view line) {
  return " Subject: " + SplitEventLine(line).subject + " ";
}

int AnnounceNextEvent() {
  std::optional<std::string> line = ReadFirstLine(NEXT_EVENT_FILE);
  if (!line || line->empty()) return 5;
  keptNextEventLine = *line;
  ShowNextEventRow(NextEventRowText(keptNextEventLine));
  ShowSubjectRow(SubjectRowText(keptNextEventLine));
  return 0;
}

}  // namespace zv
