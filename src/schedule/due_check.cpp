#include "schedule/due_check.h"

#include <string>

#include "schedule/event_line.h"
#include "support/dos/clock.h"
#include "support/dos/text_file.h"
#include "support/file_names.h"

namespace zv {

bool IsEventDue(std::string_view line, int64_t now) {
  return now >= SplitEventLine(line).eventTime;
}

DueResult CheckEventDue(std::string_view keptLine) {
  if (!IsEventDue(keptLine, ReadClock())) return {};
  DueResult result;
  result.errorlevel = SplitEventLine(keptLine).errorlevel;
  // Replaced, not deleted and created anew: a crash in between must not lose
  // the record of the last event.
  result.status =
      ReplaceFileAtomically(LAST_EVENT_FILE, keptLine) ? DueStatus::Due : DueStatus::RecordFailed;
  return result;
}

}  // namespace zv
