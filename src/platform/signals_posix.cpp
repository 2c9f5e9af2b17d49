#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/signals.h"
#include "text/exit_codes.h"

namespace zv {

namespace {

volatile sig_atomic_t gInterrupt = 0;
int gWakePipe[2] = {-1, -1};

constexpr int INTERRUPTING[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnInterrupt(int sig) {
  // The first one decides how the process ends.
  if (gInterrupt == 0) gInterrupt = sig;
  WakeFromSignalHandler();
}

}  // namespace

void InstallInterruptHandlers() {
  if (gWakePipe[0] < 0 && ::pipe(gWakePipe) == 0) {
    for (int fd : gWakePipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  for (int sig : INTERRUPTING) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    // Nothing the program does blocks, so system calls may as well go on.
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
  }
}

int PendingInterrupt() { return gInterrupt; }

void SetPendingInterrupt(int sig) { gInterrupt = sig; }

const char* SignalName(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "a signal";
  }
}

int SignalWakeFd() { return gWakePipe[0]; }

void WakeFromSignalHandler() {
  const int savedErrno = errno;
  if (gWakePipe[1] >= 0) {
    // A full pipe already holds a wake-up.
    ssize_t ignored = ::write(gWakePipe[1], "!", 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void DrainSignalWake() {
  char buf[64];
  while (gWakePipe[0] >= 0 && ::read(gWakePipe[0], buf, sizeof buf) > 0) {
  }
}

void EndBySignal(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(ExitCodeOfSignal(sig));  // only if the signal did not end it
}

}  // namespace zv
