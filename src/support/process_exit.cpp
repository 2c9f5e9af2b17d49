#include "support/process_exit.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "support/signals.h"

namespace zv {

namespace {
ProcessExit* processExit = nullptr;
std::string exitReason;
}  // namespace

void SetProcessExit(ProcessExit* exit) { processExit = exit; }

void SetExitReason(std::string line) { exitReason = std::move(line); }
const std::string& ExitReason() { return exitReason; }

void WriteExitReason() {
  size_t done = 0;
  while (done < exitReason.size()) {
    // At most 1 GiB at a time, as unsigned: what the Windows C library's
    // write takes.
    ssize_t n =
        ::write(STDERR_FILENO, exitReason.data() + done,
                static_cast<unsigned>(std::min<size_t>(exitReason.size() - done, 1u << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nobody reads stderr: nothing to be done
    done += static_cast<size_t>(n);
  }
  exitReason.clear();
}

[[noreturn]] void EndProcess(int errorlevel) {
  int code = errorlevel & 0xFF;
  if (processExit) {
    processExit->Exit(code);
    // A handler that comes back would let a termination path run on.
    std::abort();
  }
  WriteExitReason();
  std::exit(code);
}

[[noreturn]] void EndProcessBySignal(int sig) {
  if (processExit) {
    processExit->ExitBySignal(sig);
    std::abort();
  }
  EndBySignal(sig);
}

}  // namespace zv
