// zvtimer: waits for the next event of a weekly schedule and ends with its
// errorlevel, so that a batch script can branch on it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/terminal.h"
#include "platform/files.h"
#include "platform/service_manager.h"
#include "platform/signals.h"
#include "platform/tick_timer.h"
#include "platform/wall_wait.h"
#include "platform/work_dir.h"
#include "run/commands.h"
#include "run/driver.h"
#include "run/options.h"
#include "text/exit_codes.h"
#include "text/file_names.h"
#include "text/safe_text.h"

namespace {

constexpr char USAGE[] =
    "Usage: zvtimer [--reload] [--dir DIR]\n"
    "       zvtimer --check [--strict] [--json] [--dir DIR]\n"
    "       zvtimer --list [N] [--json] [--dir DIR]\n"
    "       zvtimer --status [--json] [--dir DIR]\n"
    "       zvtimer -h | --help\n"
    "       zvtimer -V | --version\n"
    "\n"
    "Waits in the current directory for the next event of the weekly schedule\n"
    "ZVTIMER.CFG and exits with that event's errorlevel; settings come from\n"
    "ZVTIMER.INI. See zvtimer(1).\n"
    "\n"
    "  --dir DIR    work in DIR, not in the current directory (a run and every\n"
    "               command alike)\n"
    "  --reload     when ZVTIMER.INI or ZVTIMER.CFG is saved while the timer\n"
    "               waits, read both again a second later and plan anew, as a\n"
    "               start would (an edit with errors keeps the plan)\n"
    "  --check      check ZVTIMER.INI and ZVTIMER.CFG and say what is wrong and\n"
    "               where; exit 0 when a run would accept both, 1 when not:\n"
    "                 ZVTIMER.CFG:12:9: error: time \"7:30\" is not HH:MM\n"
    "                 ZVTIMER.CFG: 14 event lines, 1 error, 0 warnings\n"
    "  --strict     with --check: exit 1 on warnings too\n"
    "  --list [N]   list the next N events (1..1000, default 10) the timer would\n"
    "               fire if started now, one line each:\n"
    "                 2026-03-12 Thu 06:30  exit 120  forced  Daily backup\n"
    "  --status     whether a timer waits there: its process id, since when, the\n"
    "               event it waits for and the time left (in 8h 41m); exit 0\n"
    "               when one waits, 3 when none does, 1 when that cannot be told\n"
    "  --json       with --check, --list or --status: answer in JSON, one object\n"
    "               a line, for programs to read (see zvtimer(1))\n"
    "  These read the files and write nothing. Options take their values as\n"
    "  --dir DIR or --dir=DIR; a long option may be shortened to a prefix that\n"
    "  names no other (--stat); -- ends the options.\n"
    "\n"
    "Without a window (no terminal) the timer says on stderr what it waits for\n"
    "when it starts, and which event fired when one does.\n"
    "\n"
    "Without --reload, a save of ZVTIMER.INI or ZVTIMER.CFG while the timer waits\n"
    "is said on the message row (on stderr without a window), and the event it\n"
    "waits for fires as planned; the save applies at the next start.\n"
    "\n"
    "Files:  ZVTIMER.INI, ZVTIMER.CFG (read); LASTEVEN.DAT (kept between runs);\n"
    "        EVENTS.TMP, NEXTEVEN.DAT, ZVWAIT.SEM (during a run); ZVTIMER.LCK\n"
    "        (the timer's lock); ZVABORT.<n> (created by another program to end\n"
    "        the wait with exit code n); ZVTIMER.LOG in the log directory when\n"
    "        logging is on.\n"
    "Keys:   ESC ends the wait (exit code 2); F1..F10 end it with their\n"
    "        configured errorlevels; Alt-E last event, Alt-F function keys,\n"
    "        Alt-H help.\n"
    "Exit codes: the event's errorlevel when it is due; 1 error or a command\n"
    "        line refused; 2 ESC; 3 illegal abort semaphore; 0..255 an abort\n"
    "        semaphore's value; 100..250 a function key's errorlevel.\n";

// A line for stderr whose text may come from outside (an argument, a
// directory's name).
void Complain(const std::string& text) {
  std::string line = "zvtimer: " + zv::SafeText(text) + "\n";
  std::fputs(line.c_str(), stderr);
}

// Writes what a command answers; a command whose answer is lost (a full
// disk, a closed pipe) fails, as GNU tools do, instead of ending with 0.
int Answer(std::string_view out, int exitCode) {
  errno = 0;
  std::fwrite(out.data(), 1, out.size(), stdout);
  bool failed = std::ferror(stdout) != 0;
  int err = failed ? errno : 0;
  // The flush and the close report what is still buffered.
  if (std::fflush(stdout) != 0 && !failed) {
    failed = true;
    err = errno;
  }
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    err = errno;
  }
  if (!failed) return exitCode;
  Complain(err != 0 ? std::string("write error: ") + std::strerror(err) : "write error");
  return zv::EXIT_ERROR;
}

// Runs a command that answers at once.
int RunCommand(const zv::Options& options, const zv::WorkDir& dir) {
  // The check's report goes out as it is made: a large schedule's is never
  // held whole.
  zv::CommandOutput output;
  const zv::OutputForm form = options.json ? zv::OutputForm::Json : zv::OutputForm::Human;
  switch (options.command) {
    case zv::Command::Check:
      output = zv::RunCheckCommand(
          dir, options.strict,
          [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
          zv::SystemFileReader(), form);
      break;
    case zv::Command::Status:
      output = zv::RunStatusCommand(dir, zv::HostClock(), zv::SystemFileReader(), form);
      break;
    default:
      output =
          zv::RunListCommand(dir, zv::HostClock(), options.count, zv::SystemFileReader(), form);
      break;
  }
  std::fputs(output.err.c_str(), stderr);
  return Answer(output.out, output.exitCode);
}

// Owns the terminal for the run: takes it over, with the console drawn on
// it and the waits on its keys and signals, and gives it back exactly as it
// was found (the last screen sent first) however the run ends.
class TerminalOwner {
 public:
  TerminalOwner() : console_(&terminal_.backend()), waits_(terminal_.MakeWaits(console_)) {}
  ~TerminalOwner() {
    console_.Flush();
    terminal_.Stop();
  }
  TerminalOwner(const TerminalOwner&) = delete;
  TerminalOwner& operator=(const TerminalOwner&) = delete;
  zv::Console& console() { return console_; }
  zv::Waits& waits() { return *waits_; }

 private:
  zv::Terminal terminal_;
  zv::Console console_;
  std::unique_ptr<zv::Waits> waits_;
};

// Runs the timer on the terminal with the host clock; the terminal is given
// back before the outcome is returned.
zv::Outcome RunWithTerminal(const zv::WorkDir& dir, bool reload) {
  TerminalOwner terminal;
  // Set up before the first look for an abort semaphore, so that none
  // created after that look goes unnoticed. A new wait semaphore is another
  // timer that has taken the directory over (it creates one last, under its
  // lock): that ends a wait too, so the run sees it and gives way. A save
  // of the settings or the schedule ends it as well, to be said at once.
  const std::unique_ptr<zv::WallWait> wallWait = zv::MakeSystemWallWait(
      terminal.waits(), zv::HostClock(), dir, {zv::ABORT_SEMAPHORE_PREFIX, zv::WAIT_SEMAPHORE_FILE},
      {zv::SETTINGS_FILE, zv::SCHEDULE_FILE});
  // A service manager that started the timer names its socket here; with
  // none named nothing is opened.
  const std::unique_ptr<zv::ServiceManager> serviceManager =
      zv::ServiceManagerAt(std::getenv("NOTIFY_SOCKET"));
  zv::RunEnv env{
      zv::HostClock(), terminal.waits(),        terminal.console(),    dir,
      *wallWait,       &zv::SystemFileReader(), zv::SleepRecordSettle, serviceManager.get()};
  env.reload = reload;
  return zv::RunTimer(env);
}

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened: a file given descriptor 2 would receive
  // whatever is meant for stderr.
  zv::OpenStandardDescriptors();
  zv::Options options = zv::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.command) {
    case zv::Command::Run: break;
    case zv::Command::Help: return Answer(USAGE, 0);
    case zv::Command::Version: return Answer(std::string("zvtimer ") + ZV_VERSION + "\n", 0);
    case zv::Command::Check:
    case zv::Command::List:
    case zv::Command::Status: break;
    case zv::Command::Refused:
      Complain(options.error + "; try 'zvtimer --help'");
      return zv::EXIT_ERROR;
  }
  // The run and the commands work in DIR, opened once here and handed to
  // them; the process's current directory is left alone. What they print
  // names its files with DIR in front, as the operator wrote it.
  zv::FileFailure failure;
  const std::optional<zv::WorkDir> dir =
      zv::WorkDir::Open(options.dir.empty() ? "." : options.dir, options.dir, &failure);
  if (!dir) {
    Complain(failure.path + ": " + failure.reason);
    return zv::EXIT_ERROR;
  }
  if (options.command != zv::Command::Run) return RunCommand(options, *dir);
  // From here on SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run through its
  // clean-up, also during start-up.
  zv::InstallInterruptHandlers();
  zv::Outcome outcome;
  try {
    outcome = RunWithTerminal(*dir, options.reload);
  } catch (const std::exception& e) {
    // Memory ran out, most likely. Caught here so that the stack unwinds:
    // the terminal is given back as it was found and the lock is released.
    Complain(std::string("internal error: ") + e.what());
    return zv::EXIT_ERROR;
  }
  // On the operator's screen after the window is gone: a time zone not
  // understood, which file failed and why, what a refused file holds.
  for (const std::string& line : outcome.reasonLines) zv::WriteAllBytes(STDERR_FILENO, line);
  if (outcome.signal != 0) zv::EndBySignal(outcome.signal);
  return outcome.exitCode;
}
