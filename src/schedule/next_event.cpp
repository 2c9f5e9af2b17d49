#include "schedule/next_event.h"

#include <algorithm>

#include "dos/dos_files.h"
#include "dos/text_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "text/decimal.h"
#include "text/file_names.h"

namespace zv {

std::optional<int64_t> LastEventTime(const std::optional<std::string>& lastEventLine) {
  if (!lastEventLine) return std::nullopt;
  return ReadDecimal(*lastEventLine);
}

int64_t ReferenceTime(std::optional<int64_t> last, int64_t now) {
  if (!last) return now;
  // A record a little ahead of the clock means the clock was set back: the
  // events up to the record have fired and must not fire again. One far
  // ahead is taken for a broken record that must not block the schedule.
  // (Being later, it is at most 2^64 - 1 ahead: the unsigned difference is exact.)
  if (*last > now && static_cast<uint64_t>(*last) - static_cast<uint64_t>(now) > RECORD_AHEAD_LIMIT)
    return now;
  return *last;
}

bool QualifiesAsNextEvent(const Event& event, int64_t referenceTime, int64_t now) {
  if (event.time <= referenceTime) return false;
  return !(event.IsUnforcedForSelection() && event.time <= now);
}

bool NextEventChooser::Offer(const Event& event) {
  if (chosen_) return true;
  // With no event qualifying the last one stands as the choice.
  choice_ = event;
  chosen_ = QualifiesAsNextEvent(event, reference_, now_);
  return chosen_;
}

namespace {

// The first line of a file, read the way every event-line reader reads;
// nothing when the read failed (`failure` set): a line cut short, or none
// at all, is not what the file holds.
std::optional<std::string> FirstLine(TextFile& file, FileFailure* failure) {
  std::string line;
  if (!file.ReadLine(line, MAX_LINE + 1)) line.clear();
  file.Close();
  if (file.ReadFailed()) {
    *failure = file.Failure();
    return std::nullopt;
  }
  return line;
}

}  // namespace

bool ReadLastEventRecord(const WorkDir& dir, std::optional<std::string>& last,
                         const FileReader& reader, FileFailure* failure) {
  // A missing or empty record means no record; one that is there but cannot
  // be read must not.
  last.reset();
  if (!NameExists(dir, LAST_EVENT_FILE)) return true;
  auto file = TextFile::Open(dir, LAST_EVENT_FILE, OpenMode::ReadNoFollow, failure, reader);
  if (!file) return false;
  // A record that cannot be read is no missing record: a forced event
  // missed meanwhile would be passed over.
  last = FirstLine(*file, failure);
  return last.has_value();
}

SelectResult SelectNextEvent(const WorkDir& dir, int64_t now, const FileReader& reader,
                             FileFailure* failure, OpenMode write, int64_t notBefore) {
  std::optional<std::string> last;
  if (!ReadLastEventRecord(dir, last, reader, failure)) return SelectResult::RecordUnreadable;
  NextEventChooser chooser(std::max(ReferenceTime(LastEventTime(last), now), notBefore), now);

  auto list = TextFile::Open(dir, EVENT_LIST_FILE, OpenMode::Read, failure, reader);
  if (!list) return SelectResult::OpenFailed;
  std::string line;
  while (list->ReadLine(line, MAX_LINE + 1) && !list->Eof())
    if (chooser.Offer(ParseEventLine(line))) break;
  list->Close();
  if (list->ReadFailed()) {
    *failure = list->Failure();
    return SelectResult::OpenFailed;
  }
  // An empty list leaves nothing to wait for; no file operation failed.
  if (!chooser.Choice()) return SelectResult::OpenFailed;

  if (write != OpenMode::Replace) DeleteFile(dir, NEXT_EVENT_FILE);
  auto out = TextFile::Open(dir, NEXT_EVENT_FILE, write, failure);
  if (!out) return SelectResult::OpenFailed;
  bool written = out->Write(ComposeEventLine(*chooser.Choice()));
  if (!out->Close() || !written) {
    *failure = out->Failure();
    return SelectResult::OpenFailed;
  }
  return SelectResult::Written;
}

std::optional<std::string> ReadNextEventRecord(const WorkDir& dir, const FileReader& reader,
                                               FileFailure* failure) {
  auto file = TextFile::Open(dir, NEXT_EVENT_FILE, OpenMode::Read, failure, reader);
  if (!file) return std::nullopt;
  std::optional<std::string> line = FirstLine(*file, failure);
  if (!line || line->empty()) return std::nullopt;
  return line;
}

}  // namespace zv
