#pragma once
// The C library's local time with the zone's offset from UTC at that
// instant, the one thing about time that differs between the platforms.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// The local date and time of `when` by the zone rules in force, and the
// zone's offset east of UTC in seconds then. false when the C library
// cannot convert it.
bool LocalTimeAt(time_t when, tm& local, int64_t& utcOffset);

// Whether the C library finds a zone file for the TZ value `name` (its ":"
// taken off): an absolute path, or a name under TZDIR or the system's zone
// directory. Never on a platform without zone files.
bool ZoneFileFound(std::string_view name);

// The name of the zone the C library takes when TZ is unset, as the system
// names it ("Europe/Berlin"); nothing when it cannot be told.
std::optional<std::string> SystemZoneName();

}  // namespace zv
