#pragma once
// The C library's local time with the zone's offset from UTC at that
// instant, the one thing about time that differs between the platforms.
#include <cstdint>
#include <ctime>

namespace zv {

// The local date and time of `when` by the zone rules in force, and the
// zone's offset east of UTC in seconds then. false when the C library
// cannot convert it.
bool LocalTimeAt(time_t when, tm& local, int64_t& utcOffset);

}  // namespace zv
