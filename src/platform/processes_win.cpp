// Windows keeps a timer's lock file open without sharing, which the file
// system enforces whatever path names the file: a record there names its
// process and host, without a start time.
#include "platform/processes.h"
#include "platform/windows.h"

namespace zv {

ProcessIdentity OwnProcess() {
  ProcessIdentity self;
  self.pid = static_cast<int64_t>(GetCurrentProcessId());
  char host[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof host;
  if (GetComputerNameA(host, &size)) self.host.assign(host, size);
  return self;
}

std::optional<std::string> ProcessStartTime(int64_t) { return std::nullopt; }

}  // namespace zv
