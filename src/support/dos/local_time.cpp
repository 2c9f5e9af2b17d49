/*
 * Gets local time from localtime_r and the UTC offset from its tm_gmtoff.
 */
#include "support/dos/local_time.h"

namespace zv {

bool LocalTimeAt(time_t when, tm& local, int64_t& utcOffset) {
  if (!localtime_r(&when, &local)) return false;
  utcOffset = local.tm_gmtoff;
  return true;
}

}  // namespace zv
