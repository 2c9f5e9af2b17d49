#include "schedule/due_check.h"

#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "dos/text_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "text/decimal.h"
#include "text/file_names.h"

namespace zv {

bool IsEventDue(const Event& event, int64_t now) { return now >= event.time; }

int64_t SecondsLeft(const Event& event, int64_t now) {
  if (IsEventDue(event, now)) return 0;
  // time > now, so only a negative now can take the difference past the top.
  if (now < 0 && event.time > std::numeric_limits<int64_t>::max() + now)
    return std::numeric_limits<int64_t>::max();
  return event.time - now;
}

DueResult CheckEventDue(const WorkDir& dir, const Event& event, int64_t now, FileFailure* failure) {
  if (!IsEventDue(event, now)) return {};
  DueResult result;
  result.errorlevel = event.Errorlevel();
  // Replaced, not deleted and created anew: a crash in between must not lose
  // the record of the last event.
  result.status = ReplaceFileAtomically(dir, LAST_EVENT_FILE, ComposeEventLine(event), failure)
                      ? DueStatus::Due
                      : DueStatus::RecordFailed;
  return result;
}

namespace {

std::optional<Event> ParseLastEventLine(std::string_view line) {
  size_t pos = 0;
  if (!IsDecimalNumber(NextField(line, pos))) return std::nullopt;
  Event event = ParseEventLine(line);
  if (event.forcedFlag.empty() || event.subject.empty()) return std::nullopt;
  return event;
}

}  // namespace

LastEventRecord ReadLastEvent(const WorkDir& dir, const FileReader& reader) {
  LastEventRecord record;
  // The panel says only that the record could not be read, not why.
  FileFailure failure;
  std::unique_ptr<TextFile> file =
      TextFile::Open(dir, LAST_EVENT_FILE, OpenMode::Read, &failure, reader);
  if (!file) {
    // Missing means no record; there and not readable does not.
    record.unreadable = NameExists(dir, LAST_EVENT_FILE);
    return record;
  }
  std::string line;
  if (file->ReadLine(line, MAX_LINE + 1)) record.event = ParseLastEventLine(line);
  file->Close();
  record.unreadable = file->ReadFailed();
  return record;
}

}  // namespace zv
