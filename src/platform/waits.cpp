/*
 * Gives Waits its default Now, read from CLOCK_MONOTONIC.
 */
#include "platform/waits.h"

namespace zv {

timespec Waits::Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

}  // namespace zv
