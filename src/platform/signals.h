#pragma once
// The signals that ask the program to stop (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT): noted by a handler and acted on by the run, which cleans up
// before it ends by the same signal. Sleeps wake up for them.
namespace zv {

// Installs the handlers; a signal that was ignored when the program started
// (nohup, a background job) stays ignored. Also creates the wake-up pipe.
void InstallInterruptHandlers();

// The interrupting signal that came, or 0.
int PendingInterrupt();
// For tests: as if `sig` had come (0 clears).
void SetPendingInterrupt(int sig);

// "SIGTERM" for SIGTERM, and so on.
const char* SignalName(int sig);

// The read end of a pipe that gets a byte for every handled signal, so that
// a sleep in poll() wakes for it; -1 before InstallInterruptHandlers.
int SignalWakeFd();
// Async-signal-safe: wakes the sleeper. For other handlers of the program.
void WakeFromSignalHandler();
void DrainSignalWake();

// Ends the process by `sig` itself, with its default action, as the
// caller's parent expects of a program stopped by a signal.
[[noreturn]] void EndBySignal(int sig);

}  // namespace zv
