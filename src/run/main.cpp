// zvtimer: waits for the next event of a weekly schedule and ends with its
// errorlevel, so that a batch script can branch on it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "run/driver.h"
#include "support/console/console.h"
#include "support/console/terminal.h"
#include "support/files.h"
#include "support/process_exit.h"
#include "support/signals.h"
#include "support/tick_timer.h"

namespace {

constexpr char kUsage[] =
    "Usage: zvtimer [--help | --version]\n"
    "\n"
    "Waits in the current directory for the next event of the weekly schedule\n"
    "ZVTIMER.CFG and exits with that event's errorlevel; settings come from\n"
    "ZVTIMER.INI. See zvtimer(1).\n"
    "\n"
    "Files:  ZVTIMER.INI, ZVTIMER.CFG (read); LASTEVEN.DAT (kept between runs);\n"
    "        EVENTS.TMP, NEXTEVEN.DAT, ZVWAIT.SEM (during a run); ZVABORT.<n>\n"
    "        (created by another program to end the wait with exit code n);\n"
    "        ZVTIMER.LOG in the log directory when logging is on.\n"
    "Keys:   ESC ends the wait (exit code 2); F1..F10 end it with their\n"
    "        configured errorlevels; Alt-E last event, Alt-F function keys,\n"
    "        Alt-H help.\n"
    "Exit codes: the event's errorlevel when it is due; 1 error; 2 ESC;\n"
    "        3 illegal abort semaphore; 0..255 an abort semaphore's value;\n"
    "        100..250 a function key's errorlevel.\n";

// Leaves the terminal as it was found before the process ends.
class TerminalExit : public zv::ProcessExit {
 public:
  void Exit(int code) override {
    zv::ConsoleFlush();
    zv::StopTerminal();
    zv::WriteExitReason();
    std::exit(code);
  }
  void ExitBySignal(int sig) override {
    zv::ConsoleFlush();
    zv::StopTerminal();
    zv::EndBySignal(sig);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened: a file given descriptor 2 would receive
  // whatever is meant for stderr.
  zv::OpenStandardDescriptors();
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("zvtimer %s\n", ZV_VERSION);
      return 0;
    }
    std::fprintf(stderr, "zvtimer: unexpected argument '%s' (try --help)\n", argv[1]);
    return 1;
  }
  // A reader of stderr that has gone away must not end the run before its
  // termination path has cleaned up and set the exit code.
  std::signal(SIGPIPE, SIG_IGN);
  // From here on SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run through its
  // clean-up, also during start-up.
  zv::InstallInterruptHandlers();
  static TerminalExit terminalExit;
  zv::SetProcessExit(&terminalExit);
  zv::StartTerminal();
  zv::SetTickSource(&zv::MonotonicTickSource(zv::TerminalWaiter()));
  zv::RunTimer();
}
