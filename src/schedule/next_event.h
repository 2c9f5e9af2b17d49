#pragma once
// The choice of the one event this run waits for, into NEXTEVEN.DAT, and the
// reading of that record back.
//
// The choice itself is pure: NextEventChooser takes the event list a line at
// a time, and ChooseNextEvent takes it whole. Only SelectNextEvent and
// ReadNextEventRecord touch files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/event_line.h"

namespace zv {

// How far the last-event record may lie ahead of the clock and still count.
inline constexpr int64_t RECORD_AHEAD_LIMIT = 24 * 3600;

// The time past which events count: the last-event record's time when the
// record (its first line) begins with a number not more than
// RECORD_AHEAD_LIMIT seconds later than now, else now.
int64_t ReferenceTime(const std::optional<std::string>& lastEventLine, int64_t now);

// Whether the selection takes this line: its time is later than the
// reference time, and it is forced or still to come.
bool QualifiesAsNextEvent(const SelectionFields& fields, int64_t referenceTime, int64_t now);
bool QualifiesAsNextEvent(std::string_view line, int64_t referenceTime, int64_t now);

// The selection over a whole event list of `count` lines, `at(i)` giving
// line i split for the selection, in list order: the index of the first line
// that qualifies, or of the last line when none does; nothing for an empty
// list. Lines behind the first that qualifies are not asked for.
template <class FieldsAt>
std::optional<size_t> ChooseNextEventIn(size_t count, FieldsAt&& at, int64_t referenceTime,
                                        int64_t now) {
  for (size_t i = 0; i < count; ++i)
    if (QualifiesAsNextEvent(at(i), referenceTime, now)) return i;
  // With no line qualifying the last line stands as the choice.
  if (count == 0) return std::nullopt;
  return count - 1;
}
std::optional<size_t> ChooseNextEvent(const std::vector<SelectionFields>& list,
                                      int64_t referenceTime, int64_t now);

// The selection over an event list offered a line at a time, in list order.
class NextEventChooser {
 public:
  NextEventChooser(int64_t referenceTime, int64_t now) : reference_(referenceTime), now_(now) {}
  // true once a line has qualified: the choice is then made, and later
  // lines need not be offered (they would change nothing).
  bool Offer(std::string_view line);
  // The first line that qualified, else the last line offered; nothing when
  // no line was offered.
  const std::optional<std::string>& Choice() const { return choice_; }

 private:
  int64_t reference_, now_;
  bool chosen_ = false;
  std::optional<std::string> choice_;
};

// The chosen line of a whole event list.
std::optional<std::string> ChooseNextEventLine(const std::vector<std::string>& eventList,
                                               int64_t referenceTime, int64_t now);

// The first line of LASTEVEN.DAT into `last`, or nothing when there is no
// record (missing; an empty file gives an empty text). false when a record
// is there but cannot be read (the failure is noted).
[[nodiscard]] bool ReadLastEventRecord(std::optional<std::string>& last);

// The first line of a file; nothing when it cannot be opened, an empty text
// when it holds no line.
std::optional<std::string> ReadFirstLine(const char* name);

enum class SelectResult {
  Written,     // NEXTEVEN.DAT holds the chosen line
  OpenFailed,  // EVENTS.TMP cannot be read or holds no line, or NEXTEVEN.DAT not written
  // LASTEVEN.DAT is there but no regular file that can be read (a directory,
  // a symlink, a FIFO, no permission): taking it as "no record" would skip a
  // missed forced event, and replacing it would write where a link points.
  RecordUnreadable,
};
// Chooses from EVENTS.TMP, with LASTEVEN.DAT for the reference time, and
// writes the choice to NEXTEVEN.DAT.
SelectResult SelectNextEvent();

// The line of NEXTEVEN.DAT, line end included; nothing when the file cannot
// be opened or holds no line.
std::optional<std::string> ReadNextEventRecord();

}  // namespace zv
