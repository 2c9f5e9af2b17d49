#pragma once
// The events the timer would fire if it were started now and left alone,
// each job taking no time: run after run, the same expansion and selection
// as a start-up, each chosen event recorded as LASTEVEN.DAT would record it
// before the next is chosen. Nothing is read or written here; the caller
// hands in the schedule, the last-event record and the clock.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "schedule/schedule_file.h"

namespace zv {

struct PreviewedEvent {
  std::string line;         // the event line, as LASTEVEN.DAT would hold it
  int64_t time = 0;         // its event time
  bool dueAtOnce = false;   // its time had come when its run would start
  bool lastResort = false;  // no line qualified: the list's last line is taken
  // A daylight-saving change moved it or made it happen twice, or another
  // event lands on the same moment and so never fires.
  std::vector<std::string> notes;
};

// The next `count` events, for the schedule lines `entries` (valid, as the
// expansion takes them), the last-event record's first line (nothing when
// there is none) and the clock value `now`.
std::vector<PreviewedEvent> PreviewEvents(const std::vector<ScheduleEntry>& entries,
                                          std::optional<std::string> lastEventLine, int64_t now,
                                          int count);

}  // namespace zv
