#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/terminal.h"

namespace zv {
namespace {

// The terminal layer on a pseudo-terminal. The terminal is the process's
// own, so each case runs in a child that has the pseudo-terminal as its
// controlling terminal and stdin, stdout and stderr. Between the test and
// that child sits a small "shell": it owns the session, puts the child in a
// process group of its own in the foreground (so that the child can be
// stopped and continued as under a real shell) and reports when it stops.

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// What the child tells the test: one line at a time.
void Say(int fd, const std::string& line) {
  std::string out = line + "\n";
  ssize_t ignored = write(fd, out.data(), out.size());
  (void)ignored;
}

bool Raw(const termios& t) { return (t.c_lflag & (ICANON | ECHO)) == 0; }

class PtyChild {
 public:
  // Runs `body` in the child; it writes its findings to the report pipe
  // (the file descriptor it is given) and returns the child's exit code.
  explicit PtyChild(const std::function<int(int report)>& body, bool ignoreHangUp = false) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return;
    }
    // Read before the child exists: once it runs, it may set raw mode
    // before the test gets to look.
    tcgetattr(slave_, &initialModes_);
    int fds[2];
    if (pipe(fds) != 0) return;
    report_ = fds[0];
    shell_ = fork();
    if (shell_ == 0) {
      close(master_);
      close(report_);
      RunShell(body, fds[1], ignoreHangUp);
    }
    close(fds[1]);
    // Only the child's end stays open in the child: a test that closes the
    // master hangs the terminal up.
  }
  ~PtyChild() {
    if (shell_ > 0) {
      if (child_ > 0) kill(child_, SIGKILL);
      kill(shell_, SIGKILL);
      waitpid(shell_, nullptr, 0);
    }
    for (int fd : {master_, slave_, report_})
      if (fd >= 0) close(fd);
  }

  // The next line of the report; "" after `seconds` without one.
  std::string Next(double seconds = 10) {
    const double end = Seconds(CLOCK_MONOTONIC) + seconds;
    for (;;) {
      size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (line.rfind("child ", 0) == 0) {
          child_ = std::stoi(line.substr(6));
          continue;
        }
        return line;
      }
      const double left = end - Seconds(CLOCK_MONOTONIC);
      if (left <= 0) return "";
      pollfd p{report_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
      char buf[256];
      ssize_t n = read(report_, buf, sizeof buf);
      if (n <= 0) return "";
      buffer_.append(buf, static_cast<size_t>(n));
    }
  }

  // The shell's exit code: the child's, or 128 + the signal that ended it.
  int Wait() {
    int status = 0;
    if (waitpid(shell_, &status, 0) != shell_) return -1;
    shell_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // Everything the child has drawn so far (the pty buffer must not fill up).
  std::string Drain() {
    char buf[4096];
    std::string out;
    pollfd p{master_, POLLIN, 0};
    ssize_t n = 0;
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && (n = read(master_, buf, sizeof buf)) > 0)
      out.append(buf, static_cast<size_t>(n));
    return out;
  }
  // Waits, up to `seconds`, until the child has the terminal in its modes
  // again and has drawn on it: it sets the modes, then sends the screen
  // anew, so each arrival of bytes is a moment to look. What it sent.
  std::string AwaitTakenBack(double seconds) {
    const double end = Seconds(CLOCK_MONOTONIC) + seconds;
    std::string drawn = Drain();
    while (!Raw(Modes()) || drawn.empty()) {
      const double left = end - Seconds(CLOCK_MONOTONIC);
      if (left <= 0) break;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left * 1000) + 1) < 0 && errno != EINTR) break;
      if ((p.revents & POLLIN) == 0 && (p.revents & (POLLHUP | POLLERR)) != 0) break;
      drawn += Drain();
    }
    return drawn;
  }
  // Waits, up to `seconds`, until the child has drawn `text`; what it
  // drew meanwhile.
  std::string AwaitDrawn(const std::string& text, double seconds) {
    const double end = Seconds(CLOCK_MONOTONIC) + seconds;
    std::string drawn = Drain();
    while (drawn.find(text) == std::string::npos) {
      const double left = end - Seconds(CLOCK_MONOTONIC);
      if (left <= 0) break;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left * 1000) + 1) < 0 && errno != EINTR) break;
      drawn += Drain();
    }
    return drawn;
  }
  void HangUp() {
    close(master_);
    master_ = -1;
  }
  termios Modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  // The modes the pseudo-terminal had before the child started.
  const termios& InitialModes() const { return initialModes_; }
  pid_t child() const { return child_; }

 private:
  [[noreturn]] void RunShell(const std::function<int(int)>& body, int report, bool ignoreHangUp) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    // The shell survives a hang-up to report how the child ended.
    signal(SIGHUP, SIG_IGN);
    signal(SIGTTOU, SIG_IGN);
    int go[2];
    if (pipe(go) != 0) _exit(100);
    pid_t child = fork();
    if (child == 0) {
      close(go[1]);
      setpgid(0, 0);
      char byte;
      if (read(go[0], &byte, 1) != 1) _exit(101);  // until in the foreground
      signal(SIGTTOU, SIG_DFL);
      if (!ignoreHangUp) signal(SIGHUP, SIG_DFL);
      for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
      close(slave_);
      _exit(body(report));
    }
    close(go[0]);
    setpgid(child, child);
    tcsetpgrp(slave_, child);
    if (write(go[1], "g", 1) != 1) _exit(102);
    Say(report, "child " + std::to_string(child));
    for (;;) {
      int status = 0;
      if (waitpid(child, &status, WUNTRACED) != child) _exit(103);
      if (WIFSTOPPED(status)) {
        Say(report, "stopped");
        continue;
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
  }

  int master_ = -1, slave_ = -1, report_ = -1;
  pid_t shell_ = -1, child_ = -1;
  std::string buffer_;
  termios initialModes_{};
};

// Sleeps in the terminal's waits until a key or `seconds`; the keys read.
// With a report pipe, says each key on it ("key N") as it is read.
std::string KeysWithin(Console& console, Waits& waits, double seconds, int report = -1) {
  std::string keys;
  const double end = Seconds(CLOCK_MONOTONIC) + seconds;
  while (Seconds(CLOCK_MONOTONIC) < end) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += 200000000;
    if (deadline.tv_nsec >= 1000000000) {
      deadline.tv_nsec -= 1000000000;
      ++deadline.tv_sec;
    }
    waits.WaitUntil(deadline, WakeOn::Key());
    bool quit = false;
    while (console.KeyWaiting()) {
      const int key = console.ReadKey();
      keys += std::to_string(key) + " ";
      if (report >= 0) Say(report, "key " + std::to_string(key));
      quit = quit || key == 'q';
    }
    if (quit) break;
  }
  return keys;
}

TEST(TerminalOnAPty, RawModeIsSetWhileRunningAndRestoredAfter) {
  PtyChild pty([](int report) {
    Terminal terminal;
    Console console(&terminal.backend());
    const std::unique_ptr<Waits> waits = terminal.MakeWaits(console);
    Say(report, "started");
    KeysWithin(console, *waits, 10);  // until the test types q
    console.Flush();
    terminal.Stop();
    Say(report, "stopped terminal");
    return 0;
  });
  const termios before = pty.InitialModes();
  ASSERT_FALSE(Raw(before));
  ASSERT_EQ(pty.Next(), "started");
  termios during = pty.Modes();
  EXPECT_TRUE(Raw(during));
  EXPECT_NE(during.c_lflag & ISIG, 0u);  // Ctrl-C still interrupts
  pty.Drain();
  pty.Type("q");
  ASSERT_EQ(pty.Next(), "stopped terminal");
  termios after = pty.Modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(pty.Wait(), 0);
}

TEST(TerminalOnAPty, KeysArriveAsTheConsoleReadsThem) {
  PtyChild pty([](int report) {
    Terminal terminal;
    Console console(&terminal.backend());
    const std::unique_ptr<Waits> waits = terminal.MakeWaits(console);
    Say(report, "started");
    Say(report, KeysWithin(console, *waits, 10, report));
    console.Flush();
    terminal.Stop();
    return 0;
  });
  ASSERT_EQ(pty.Next(), "started");
  pty.Drain();
  // a, F1 (an extended key: 0, then its scan code), ESC alone, then q.
  pty.Type("a");
  pty.Type("\x1bOP");
  pty.Type("\x1b");
  for (const char* key : {"key 97", "key 0", "key 59"}) ASSERT_EQ(pty.Next(), key);
  // q only once ESC has been read alone: typed sooner it would join it.
  ASSERT_EQ(pty.Next(), "key 27");
  pty.Type("q");
  EXPECT_EQ(pty.Next(), "key 113");
  EXPECT_EQ(pty.Next(), "97 0 59 27 113 ");
  EXPECT_EQ(pty.Wait(), 0);
}

TEST(TerminalOnAPty, AHungUpTerminalDoesNotMakeTheWaitSpin) {
  // With SIGHUP ignored (as under nohup) the run goes on after a hang-up;
  // its waits must still sleep, not return at once forever.
  PtyChild pty(
      [](int report) {
        Terminal terminal;
        Console console(&terminal.backend());
        const std::unique_ptr<Waits> waits = terminal.MakeWaits(console);
        Say(report, "started");
        // Until the hang-up (reads never block in raw mode: poll says when).
        for (;;) {
          pollfd p{STDIN_FILENO, POLLIN, 0};
          if (poll(&p, 1, 10000) <= 0) return 1;
          if (p.revents & (POLLHUP | POLLERR)) break;
          char byte;
          if (read(STDIN_FILENO, &byte, 1) <= 0) break;
        }
        // Hung up now: every wait of one second must take one second.
        const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
        KeysWithin(console, *waits, 1.0);
        const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0,
                     wall = Seconds(CLOCK_MONOTONIC) - wall0;
        char line[80];
        std::snprintf(line, sizeof line, "%d %d", wall >= 0.9 ? 1 : 0, cpu < 0.25 ? 1 : 0);
        Say(report, line);
        std::snprintf(line, sizeof line, "wall %.3f cpu %.3f", wall, cpu);
        Say(report, line);
        return 0;
      },
      /*ignoreHangUp=*/true);
  ASSERT_EQ(pty.Next(), "started");
  pty.Drain();
  pty.HangUp();
  std::string verdict = pty.Next(15);
  std::string figures = pty.Next();
  EXPECT_EQ(verdict, "1 1") << "slept the whole second, with little CPU: " << figures;
  EXPECT_EQ(pty.Wait(), 0);
}

TEST(TerminalOnAPty, SuspendGivesTheTerminalBackAndResumeTakesItAgain) {
  PtyChild pty([](int report) {
    Terminal terminal;
    Console console(&terminal.backend());
    const std::unique_ptr<Waits> waits = terminal.MakeWaits(console);
    Say(report, "started");
    KeysWithin(console, *waits, 20);  // until q; a Ctrl-Z on the way suspends and resumes
    Say(report, "q read");
    console.Flush();
    terminal.Stop();
    return 0;
  });
  const termios before = pty.InitialModes();
  ASSERT_EQ(pty.Next(), "started");
  ASSERT_TRUE(Raw(pty.Modes()));
  pty.Drain();
  pty.Type("\x1a");  // Ctrl-Z: the terminal sends SIGTSTP
  ASSERT_EQ(pty.Next(), "stopped");
  termios stopped = pty.Modes();
  EXPECT_FALSE(Raw(stopped)) << "the shell gets its terminal back while the timer is stopped";
  EXPECT_EQ(stopped.c_lflag, before.c_lflag);

  ASSERT_GT(pty.child(), 0);
  pty.Drain();
  kill(pty.child(), SIGCONT);
  const std::string drawn = pty.AwaitTakenBack(5);
  EXPECT_TRUE(Raw(pty.Modes())) << "raw again once it runs";
  EXPECT_NE(drawn, "") << "the screen drawn anew";
  pty.Type("q");
  EXPECT_EQ(pty.Next(), "q read");
  EXPECT_EQ(pty.Wait(), 0);
}

// The terminal is an object: one taken over, given back, then another on
// the same terminal takes it as the first found it.
TEST(TerminalOnAPty, ASecondTerminalTakesItOverOnceTheFirstGaveItBack) {
  PtyChild pty([](int report) {
    for (const char* name : {"first", "second"}) {
      Terminal terminal;
      Console console(&terminal.backend());
      const std::unique_ptr<Waits> waits = terminal.MakeWaits(console);
      console.Reset();
      console.Write(name);
      Say(report, std::string(name) + " started");
      Say(report, std::string(name) + " keys: " + KeysWithin(console, *waits, 10));
      console.Flush();
      terminal.Stop();
      Say(report, std::string(name) + " stopped");
      // Until the test has looked at the modes given back: a line, read
      // as the terminal's line mode gives it.
      char line[16];
      if (read(STDIN_FILENO, line, sizeof line) <= 0) return 1;
    }
    return 0;
  });
  const termios before = pty.InitialModes();
  for (const std::string name : {"first", "second"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(pty.Next(), name + " started");
    EXPECT_TRUE(Raw(pty.Modes()));
    EXPECT_NE(pty.AwaitDrawn(name, 5).find(name), std::string::npos) << "drawn on the terminal";
    pty.Type("aq");
    EXPECT_EQ(pty.Next(), name + " keys: 97 113 ");
    ASSERT_EQ(pty.Next(), name + " stopped");
    const termios after = pty.Modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    pty.Type("\n");
  }
  EXPECT_EQ(pty.Wait(), 0);
}

// A job started in the background and later brought to the foreground, as
// bash's fg does with a job that runs: without SIGCONT. In the background it
// neither draws nor reads nor changes the modes; once in the foreground it
// takes the terminal within about a second.
TEST(TerminalOnAPty, AJobBroughtToTheForegroundTakesTheTerminal) {
  PtyChild pty([](int report) {
    // The shell's group gets the terminal: this job is in the background.
    if (tcsetpgrp(STDIN_FILENO, getpgid(getppid())) != 0) return 1;
    // SIGUSR1 from the test says when to come to the foreground.
    sigset_t usr1, ttou, old;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, nullptr);
    Terminal terminal;
    Console console(&terminal.backend());
    const std::unique_ptr<Waits> waits = terminal.MakeWaits(console);
    console.Flush();
    Say(report, "started");
    Say(report, "in the background: " + KeysWithin(console, *waits, 1.5));
    int sig = 0;
    if (sigwait(&usr1, &sig) != 0) return 2;
    // The shell's fg: the terminal is this job's again, and no signal comes.
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    const int moved = tcsetpgrp(STDIN_FILENO, getpgrp());
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (moved != 0) return 3;
    Say(report, "foreground");
    Say(report, "keys: " + KeysWithin(console, *waits, 10));
    console.Flush();
    terminal.Stop();
    Say(report, "stopped terminal");
    return 0;
  });
  const termios before = pty.InitialModes();
  ASSERT_EQ(pty.Next(), "started");
  pty.Type("x");  // typed for the shell: the background job must not read it
  EXPECT_EQ(pty.Next(), "in the background: ");
  EXPECT_FALSE(Raw(pty.Modes()));
  EXPECT_EQ(pty.Drain(), "x") << "nothing but the echo of the line mode";

  ASSERT_GT(pty.child(), 0);
  kill(pty.child(), SIGUSR1);
  ASSERT_EQ(pty.Next(), "foreground");
  const double t0 = Seconds(CLOCK_MONOTONIC);
  const std::string drawn = pty.AwaitTakenBack(5);
  const double took = Seconds(CLOCK_MONOTONIC) - t0;
  EXPECT_TRUE(Raw(pty.Modes()));
  EXPECT_NE(drawn, "") << "the screen drawn anew";
  EXPECT_LT(took, 2.0) << "took " << took << " s";  // once a second, with room for load
  pty.Type("q");
  // The x typed meanwhile is read now, in the foreground.
  EXPECT_EQ(pty.Next(), "keys: 120 113 ");
  // The modes are read once the terminal is given back, not before.
  ASSERT_EQ(pty.Next(), "stopped terminal");
  termios after = pty.Modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(pty.Wait(), 0);
}

}  // namespace
}  // namespace zv
