#pragma once
// The choice of the one event this run waits for, into NEXTEVEN.DAT, and its
// announcement on the next-event and subject rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// How far the last-event record may lie ahead of the clock and still count.
inline constexpr int64_t RECORD_AHEAD_LIMIT = 24 * 3600;

// The time past which events count: the last-event record's time when the
// record (its first line) begins with a number not more than
// RECORD_AHEAD_LIMIT seconds later than now, else now.
int64_t ReferenceTime(const std::optional<std::string>& lastEventLine, int64_t now);

// Whether the selection takes this line: its time is later than the
// reference time, and it is forced or still to come.
bool QualifiesAsNextEvent(std::string_view line, int64_t referenceTime, int64_t now);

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
