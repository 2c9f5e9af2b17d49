#pragma once
// The exit codes the timer gives for reasons of its own, in one place; an
// event, a function key and an abort semaphore end it with the errorlevel
// they carry. Also the codes a calling script sees for a timer ended by a
// signal.

namespace zv {

inline constexpr int EXIT_ERROR = 1;              // an error, or a command line refused
inline constexpr int EXIT_ESC = 2;                // the operator pressed ESC
inline constexpr int EXIT_ILLEGAL_SEMAPHORE = 3;  // an abort semaphore with no value in 0..255
inline constexpr int EXIT_NO_TIMER = 3;           // --status: no timer waits there

// What a script is to make of one of the timer's own exit codes when an
// event gives it too; nullptr for any other code.
constexpr const char* OwnExitCodeReason(int code) {
  switch (code) {
    case EXIT_ERROR: return "an error";
    case EXIT_ESC: return "ESC";
    case EXIT_ILLEGAL_SEMAPHORE: return "an illegal abort semaphore";
    default: return nullptr;
  }
}

// The shell's status of a process ended by the signal `sig`.
constexpr int ExitCodeOfSignal(int sig) { return 128 + sig; }

// The signal whose ending of the timer a script sees as `code`, for the
// signals a service manager or a person sends (by their POSIX numbers);
// nullptr for any other code.
constexpr const char* StoppingSignalOfExitCode(int code) {
  switch (code) {
    case ExitCodeOfSignal(1): return "SIGHUP";
    case ExitCodeOfSignal(2): return "SIGINT";
    case ExitCodeOfSignal(3): return "SIGQUIT";
    case ExitCodeOfSignal(9): return "SIGKILL";
    case ExitCodeOfSignal(15): return "SIGTERM";
    default: return nullptr;
  }
}

// What Windows gives a console program that Ctrl-C ends
// (STATUS_CONTROL_C_EXIT); the timer ends so after every interrupt there.
inline constexpr unsigned WINDOWS_INTERRUPTED_EXIT = 0xC000013AU;

}  // namespace zv
