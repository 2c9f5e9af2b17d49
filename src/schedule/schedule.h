#pragma once
// What the driver calls of the event schedule: the expansion of ZVTIMER.CFG
// into EVENTS.TMP, the choice of the next event into NEXTEVEN.DAT and its
// announcement, and the due check that records LASTEVEN.DAT.
#include <cstdint>
#include <string>

namespace zv {

constexpr int SCHEDULE_INVALID = 9950;

// 0, 5 (open failure) or SCHEDULE_INVALID.
int ExpandEventList();
// 0 or 5.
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
