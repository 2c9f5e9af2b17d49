#pragma once
// The choice of the one event this run waits for, into NEXTEVEN.DAT, and the
// reading of that record back.
//
// The choice itself is pure: NextEventChooser takes the event list an event
// at a time, for the run and for the preview alike. Only SelectNextEvent and
// ReadNextEventRecord touch files.
#include <cstdint>
#include <optional>
#include <string>

#include "dos/text_file.h"
#include "schedule/event_line.h"

namespace zv {

class WorkDir;
struct FileFailure;

// How far the last-event record may lie ahead of the clock and still count.
inline constexpr int64_t RECORD_AHEAD_LIMIT = 24 * 3600;

// The event time at the start of the last-event record's first line;
// nothing when there is no record or the line does not begin with a number.
std::optional<int64_t> LastEventTime(const std::optional<std::string>& lastEventLine);
// The time past which events count: the last event's time when it is not
// more than RECORD_AHEAD_LIMIT seconds later than now, else now.
int64_t ReferenceTime(std::optional<int64_t> lastEventTime, int64_t now);

// Whether the selection takes this event: its time is later than the
// reference time, and it is forced or still to come.
bool QualifiesAsNextEvent(const Event& event, int64_t referenceTime, int64_t now);

// The selection over an event list offered an event at a time, in list
// order.
class NextEventChooser {
 public:
  NextEventChooser(int64_t referenceTime, int64_t now) : reference_(referenceTime), now_(now) {}
  // true once an event has qualified: the choice is then made, and later
  // events need not be offered (they would change nothing).
  bool Offer(const Event& event);
  // The first event that qualified, else the last one offered; nothing when
  // none was offered.
  const std::optional<Event>& Choice() const { return choice_; }
  // Whether the choice qualified (else it is the list's last, taken for
  // want of any other).
  bool Qualified() const { return chosen_; }

 private:
  int64_t reference_, now_;
  bool chosen_ = false;
  std::optional<Event> choice_;
};

// The first line of LASTEVEN.DAT, read through `reader`, into `last`, or
// nothing when there is no record (missing; an empty file gives an empty
// text). false, with `failure` set, when a record is there but cannot be
// opened or read.
[[nodiscard]] bool ReadLastEventRecord(const WorkDir& dir, std::optional<std::string>& last,
                                       const FileReader& reader, FileFailure* failure);

enum class SelectResult {
  Written,  // NEXTEVEN.DAT holds the chosen line
  // EVENTS.TMP cannot be opened or read or holds no line, or NEXTEVEN.DAT
  // not written; `failure` says which and why, unless the list was empty
  OpenFailed,
  // LASTEVEN.DAT is there but no regular file that can be read (a directory,
  // a symlink, a FIFO, no permission): taking it as "no record" would skip a
  // missed forced event, and replacing it would write where a link points.
  RecordUnreadable,
};
// Chooses from EVENTS.TMP, with LASTEVEN.DAT for the reference time (both
// read through `reader`) and the clock value `now`, and writes the choice to
// NEXTEVEN.DAT, deleted and created anew or replaced by a rename (`write`,
// as for EVENTS.TMP). No event at `notBefore` or earlier is chosen: the
// reference time is at least that.
SelectResult SelectNextEvent(const WorkDir& dir, int64_t now, const FileReader& reader,
                             FileFailure* failure, OpenMode write = OpenMode::Write,
                             int64_t notBefore = INT64_MIN);

// The line of NEXTEVEN.DAT, line end included; nothing when the file cannot
// be opened or read (`failure` set), or holds no line (`failure` left as
// it was).
std::optional<std::string> ReadNextEventRecord(const WorkDir& dir, const FileReader& reader,
                                               FileFailure* failure);

}  // namespace zv
