#include "support/process_exit.h"

#include <cstdlib>

namespace zv {

namespace {
ProcessExit* processExit = nullptr;
}

void SetProcessExit(ProcessExit* exit) { processExit = exit; }

[[noreturn]] void EndProcess(int errorlevel) {
  int code = errorlevel & 0xFF;
  if (processExit) {
    processExit->Exit(code);
    // A handler that comes back would let a termination path run on.
    std::abort();
  }
  std::exit(code);
}

}  // namespace zv
