// Windows' C library has no tm_gmtoff: the offset is what separates the
// local fields from the instant.
#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/wide_paths.h"
#include "platform/windows.h"

namespace zv {

bool LocalTimeAt(time_t when, tm& local, int64_t& utcOffset) {
  if (localtime_s(&local, &when) != 0) return false;
  const int64_t asIfUtc =
      DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
      int64_t{local.tm_hour} * 3600 + int64_t{local.tm_min} * 60 + local.tm_sec;
  utcOffset = asIfUtc - static_cast<int64_t>(when);
  return true;
}

// The Windows C library reads TZ only as a rule ("CET-1CEST"); it has no
// zone files.
bool ZoneFileFound(std::string_view) { return false; }

std::optional<std::string> SystemZoneName() {
  // The Windows zone the C library follows without TZ, by its key name
  // ("W. Europe Standard Time").
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return std::nullopt;
  const std::string name = NarrowPath(zone.TimeZoneKeyName);
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace zv
