#include "schedule/due_check.h"

#include "schedule/event_line.h"
#include "schedule/schedule.h"
#include "support/dos/clock.h"
#include "support/dos/text_file.h"

namespace zv {

bool IsEventDue(std::string_view line, int64_t now) { return now >= SplitEventLine(line).eventTime; }

DueResult CheckEventDue() {
  const std::string& line = KeptNextEventLine();
  if (!IsEventDue(line, ReadClock())) return {};
  DueResult result;
  result.errorlevel = SplitEventLine(line).errorlevel;
  // Replaced, not deleted and created anew: a crash in between must not lose
  // the record of the last event.
  result.status = ReplaceFileAtomically(LAST_EVENT_FILE, line) ? DueStatus::Due : DueStatus::RecordFailed;
  return result;
}

}  // namespace zv
