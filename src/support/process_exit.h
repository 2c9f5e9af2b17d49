#pragma once
// The end of the process, behind a seam so that tests can watch a
// termination path run to its end.
#include <string>

namespace zv {

class ProcessExit {
 public:
  virtual ~ProcessExit() = default;
  // Must not return.
  virtual void Exit(int code) = 0;
  // Ends the process by the signal `sig`, as a program stopped by it ends;
  // must not return. Without a way to show that, the shell's code for it.
  virtual void ExitBySignal(int sig) { Exit(128 + sig); }
};

// nullptr: std::exit.
void SetProcessExit(ProcessExit* exit);

// A line for stderr that says which file failed and why
// ("zvtimer: LASTEVEN.DAT: No space left on device\n"), written once the
// terminal is given back; empty for none.
void SetExitReason(std::string line);
const std::string& ExitReason();
// Writes the exit reason to stderr, once.
void WriteExitReason();

// Ends the process with the low 8 bits of the errorlevel.
[[noreturn]] void EndProcess(int errorlevel);
// Ends the process by the signal `sig`.
[[noreturn]] void EndProcessBySignal(int sig);

}  // namespace zv
