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

#include "schedule/event_line.h"
#include "schedule/schedule_file.h"

namespace zv {

struct PreviewedEvent {
  Event event;              // as NEXTEVEN.DAT and LASTEVEN.DAT would hold it
  bool dueAtOnce = false;   // its time had come when its run would start
  bool lastResort = false;  // no event qualified: the list's last is taken
  // A daylight-saving change moved it or made it happen twice, or another
  // event lands on the same moment and so never fires.
  std::vector<std::string> notes;
};

// Every note of an event, as the list shows them: why it is due at once,
// then the others.
std::vector<std::string> EventNotes(const PreviewedEvent& event);

// The next `count` events of `schedule` (valid, as a start-up reads it),
// for the last-event record's first line (nothing when there is none) and
// the clock value `now`.
std::vector<PreviewedEvent> PreviewEvents(const Schedule& schedule,
                                          const std::optional<std::string>& lastEventLine,
                                          int64_t now, int count);

}  // namespace zv
