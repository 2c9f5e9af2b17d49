#include "schedule/next_event.h"

#include "schedule/event_line.h"
#include "support/dos/clock.h"
#include "support/dos/text_file.h"
#include "support/file_names.h"
#include "support/files.h"

namespace zv {

std::optional<std::string> ReadFirstLine(const char* name) {
  auto file = TextFile::Open(name, OpenMode::Read);
  if (!file) return std::nullopt;
  std::string line;
  bool got = file->ReadLine(line, MAX_LINE + 1);
  file->Close();
  if (!got) return std::string();
  return line;
}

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

std::optional<size_t> ChooseNextEvent(const std::vector<SelectionFields>& list,
                                      int64_t referenceTime, int64_t now) {
  return ChooseNextEventIn(
      list.size(), [&list](size_t i) -> const SelectionFields& { return list[i]; }, referenceTime,
      now);
}

bool NextEventChooser::Offer(std::string_view line) {
  if (chosen_) return true;
  // With no line qualifying the last line stands as the choice.
  choice_ = std::string(line);
  chosen_ = QualifiesAsNextEvent(line, reference_, now_);
  return chosen_;
}

std::optional<std::string> ChooseNextEventLine(const std::vector<std::string>& eventList,
                                               int64_t referenceTime, int64_t now) {
  NextEventChooser chooser(referenceTime, now);
  for (const std::string& line : eventList)
    if (chooser.Offer(line)) break;
  return chooser.Choice();
}

bool ReadLastEventRecord(std::optional<std::string>& last) {
  // A missing or empty record means no record; one that is there but cannot
  // be read must not.
  last.reset();
  if (!NameExists(LAST_EVENT_FILE)) return true;
  auto file = TextFile::Open(LAST_EVENT_FILE, OpenMode::ReadNoFollow);
  if (!file) return false;
  std::string line;
  last = file->ReadLine(line, MAX_LINE + 1) ? line : std::string();
  file->Close();
  return true;
}

SelectResult SelectNextEvent() {
  int64_t now = ReadClock();
  std::optional<std::string> last;
  if (!ReadLastEventRecord(last)) return SelectResult::RecordUnreadable;
  NextEventChooser chooser(ReferenceTime(last, now), now);

  auto list = TextFile::Open(EVENT_LIST_FILE, OpenMode::Read);
  if (!list) return SelectResult::OpenFailed;
  std::string line;
  while (list->ReadLine(line, MAX_LINE + 1) && !list->Eof())
    if (chooser.Offer(line)) break;
  list->Close();
  // An empty list leaves nothing to wait for.
  if (!chooser.Choice()) return SelectResult::OpenFailed;

  DeleteFile(NEXT_EVENT_FILE);
  auto out = TextFile::Open(NEXT_EVENT_FILE, OpenMode::Write);
  if (!out) return SelectResult::OpenFailed;
  bool written = out->Write(*chooser.Choice());
  if (!out->Close() || !written) return SelectResult::OpenFailed;
  return SelectResult::Written;
}

std::optional<std::string> ReadNextEventRecord() {
  std::optional<std::string> line = ReadFirstLine(NEXT_EVENT_FILE);
  if (!line || line->empty()) return std::nullopt;
  return line;
}

}  // namespace zv
