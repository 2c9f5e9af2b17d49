#pragma once
// The end of the process, behind a seam so that tests can watch a
// termination path run to its end.
namespace zv {

class ProcessExit {
 public:
  virtual ~ProcessExit() = default;
  // Must not return.
  virtual void Exit(int code) = 0;
};

// nullptr: std::exit.
void SetProcessExit(ProcessExit* exit);

// Ends the process with the low 8 bits of the errorlevel.
[[noreturn]] void EndProcess(int errorlevel);

}  // namespace zv
