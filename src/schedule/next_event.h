#pragma once
// The choice of the one event this run waits for, into NEXTEVEN.DAT, and its
// announcement on the next-event and subject rows.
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
std::optional<size_t> ChooseNextEventIn(size_t count, FieldsAt&& at, int64_t referenceTime, int64_t now) {
  for (size_t i = 0; i < count; ++i)
    if (QualifiesAsNextEvent(at(i), referenceTime, now)) return i;
  // With no line qualifying the last line stands as the choice.
  if (count == 0) return std::nullopt;
  return count - 1;
}
std::optional<size_t> ChooseNextEvent(const std::vector<SelectionFields>& list, int64_t referenceTime,
                                      int64_t now);

// The first line of LASTEVEN.DAT into `last`, or nothing when there is no
// record (missing, or empty: an empty text). 0, or RECORD_UNREADABLE when a
// record is there but cannot be read.
int ReadLastEventRecord(std::optional<std::string>& last);

// 0: NEXTEVEN.DAT holds the first line of EVENTS.TMP that qualifies, or its
// last line when none does; 5: EVENTS.TMP cannot be opened or holds no line,
// or NEXTEVEN.DAT cannot be written.
int SelectNextEvent();

// The two row texts of the announcement.
std::string NextEventRowText(std::string_view line);
std::string SubjectRowText(std::string_view line);

// 0: the line of NEXTEVEN.DAT is kept and shown; 5: the file cannot be
// opened or holds no line.
int AnnounceNextEvent();

}  // namespace zv
