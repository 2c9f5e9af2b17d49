#pragma once
// The due check of the run loop: whether the kept next-event line's time has
// come, and when it has, its record in LASTEVEN.DAT.
#include <cstdint>
#include <string_view>

namespace zv {

// Due when the clock reading has reached the event time, not one second
// later.
bool IsEventDue(std::string_view line, int64_t now);

}  // namespace zv
