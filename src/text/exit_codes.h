#pragma once
// Exit codes a calling script sees for reasons of their own: the shell's
// status of a process ended by a signal is 128 plus the signal's number.

namespace zv {

// The signal whose ending of the timer a script sees as `code`, for the
// signals a service manager or a person sends; nullptr for any other code.
constexpr const char* StoppingSignalOfExitCode(int code) {
  switch (code) {
    case 128 + 1: return "SIGHUP";
    case 128 + 2: return "SIGINT";
    case 128 + 3: return "SIGQUIT";
    case 128 + 9: return "SIGKILL";
    case 128 + 15: return "SIGTERM";
    default: return nullptr;
  }
}

}  // namespace zv
