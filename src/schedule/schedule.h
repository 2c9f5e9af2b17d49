#pragma once
// What the driver calls of the event schedule: the expansion of ZVTIMER.CFG
// into EVENTS.TMP, the choice of the next event into NEXTEVEN.DAT and its
// announcement, and the due check that records LASTEVEN.DAT.
#include <cstdint>
#include <string>

namespace zv {

constexpr int SCHEDULE_INVALID = 9950;
// LASTEVEN.DAT is there but no regular file that can be read (a directory, a
// symlink, a FIFO, no permission): taking it as "no record" would skip a
// missed forced event, and replacing it would write where a link points.
constexpr int RECORD_UNREADABLE = 9951;

// 0, 5 (open failure) or SCHEDULE_INVALID.
int ExpandEventList();
// 0, 5 or RECORD_UNREADABLE.
int SelectNextEvent();
// 0 or 5; sets the kept next-event line.
int AnnounceNextEvent();
const std::string& KeptNextEventLine();

enum class DueStatus { NotDue, Due, RecordFailed };
struct DueResult {
  DueStatus status = DueStatus::NotDue;
  int16_t errorlevel = 0;
};
DueResult CheckEventDue();

}  // namespace zv
