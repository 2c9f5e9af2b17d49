#pragma once
// Who this process is, and whether a process named by another still runs:
// what a lock record says of the timer that holds a directory, so that a
// timer can tell another live timer from a process id that is stale or was
// given to another program since.
#include <cstdint>
#include <optional>
#include <string>

namespace zv {

struct ProcessIdentity {
  int64_t pid = 0;
  // When the process started, as the system counts it (Linux: clock ticks
  // since boot); empty where the system does not tell.
  std::string started;
  // Which boot of the host the start time counts from; empty where unknown.
  std::string bootId;
  // The host's name as the system gives it (any bytes).
  std::string host;
};

ProcessIdentity OwnProcess();

// The start time of the running process `pid`, as OwnProcess gives its own;
// nothing when no process of that id runs (one that has ended but is not yet
// reaped counts as ended) or the system does not tell.
std::optional<std::string> ProcessStartTime(int64_t pid);

}  // namespace zv
