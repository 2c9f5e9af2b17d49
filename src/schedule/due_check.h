#pragma once
// The due check of the run loop: whether the kept next-event line's time has
// come, and when it has, its record in LASTEVEN.DAT.
#include <cstdint>
#include <string_view>

namespace zv {

// Due when the clock reading has reached the event time, not one second
// later.
bool IsEventDue(std::string_view line, int64_t now);

enum class DueStatus {
  NotDue,
  Due,           // LASTEVEN.DAT holds the line; end with the errorlevel
  RecordFailed,  // due, but LASTEVEN.DAT could not be written
};
struct DueResult {
  DueStatus status = DueStatus::NotDue;
  int16_t errorlevel = 0;  // the event's, when due
};
// The check of `keptLine` against the clock, now.
DueResult CheckEventDue(std::string_view keptLine);

}  // namespace zv
