#include "schedule/due_check.h"

#include "support/dos/clock.h"
#include "support/dos/text_file.h"
#include "support/file_names.h"

namespace zv {

bool IsEventDue(const Event& event, int64_t now) { return now >= event.time; }

DueResult CheckEventDue(const Event& event) {
  if (!IsEventDue(event, ReadClock())) return {};
  DueResult result;
  result.errorlevel = event.Errorlevel();
  // Replaced, not deleted and created anew: a crash in between must not lose
  // the record of the last event.
  result.status = ReplaceFileAtomically(LAST_EVENT_FILE, ComposeEventLine(event))
                      ? DueStatus::Due
                      : DueStatus::RecordFailed;
  return result;
}

}  // namespace zv
