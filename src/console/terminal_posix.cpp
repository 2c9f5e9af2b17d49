// POSIX: the terminal taken over in raw mode, drawn on with escape
// sequences, and waited on with ppoll beside the signals' self-pipe.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/render.h"
#include "console/terminal.h"
#include "platform/signals.h"

namespace zv {
namespace {

// Set by the signal handlers, acted on by the waiter: what a handler must
// reach, so process-wide. The terminal's state is its object's.
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gStopRequested = 0;
volatile sig_atomic_t gContinued = 0;

// The signals that end the run are the run's (support/signals): it cleans up
// before it ends by them.
constexpr int HANDLED_SIGNALS[] = {SIGWINCH, SIGTSTP, SIGCONT};

void OnSignal(int sig) {
  switch (sig) {
    case SIGWINCH: gResized = 1; break;
    case SIGTSTP: gStopRequested = 1; break;
    case SIGCONT: gContinued = 1; break;
    default: break;
  }
  WakeFromSignalHandler();
}

// Writes everything, in one write() unless the terminal takes less.
void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) <= 0) return;
    } else {
      return;  // the terminal is gone: nothing more can be shown
    }
  }
}

class NoTerminal : public ConsoleBackend {
 public:
  void Present(const ScreenCells&, int, int) override {}
  void PollKeys(std::deque<int>&) override {}
  void Beep() override {}
  void Notice(std::string_view text) override {
    std::string line = NoticeLine(text);
    WriteAll(STDERR_FILENO, line);
  }
  bool DrawsWindow() const override { return false; }
};

class Tty : public ConsoleBackend {
  int inFd_ = STDIN_FILENO;
  int outFd_ = STDOUT_FILENO;
  int ownOutFd_ = -1;  // /dev/tty opened for drawing, closed when stopped
  int modeFd_ = -1;    // the terminal whose modes we change
  bool reading_ = false;
  bool active_ = false;
  bool rawOn_ = false;  // our modes are set; `saved_` holds the ones found
  // The terminal is ours: we are its foreground job and set our modes. A job
  // in the background neither draws nor reads.
  bool owned_ = false;
  bool stderrIsTerminal_ = false;
  bool dumb_ = false;  // TERM=dumb: draws nothing, still reads keys
  termios saved_{};
  TerminalSize size_;
  Charset charset_ = Charset::Ascii;
  Colours colours_ = Colours::Pc;
  Frame shown_;
  bool shownValid_ = false;
  // In a terminal too small for the screen: the notice that stands in for
  // it, and whether the terminal shows it now.
  std::string notice_;
  bool noticeShown_ = false;
  // The last text of the message row, as a notice line without its end.
  std::string message_;
  KeyDecoder decoder_;
  // Keys read while the program slept, waiting for the next key read.
  std::deque<int> arrived_;
  struct sigaction oldActions_[sizeof HANDLED_SIGNALS / sizeof HANDLED_SIGNALS[0]]{};
  bool installed_[sizeof HANDLED_SIGNALS / sizeof HANDLED_SIGNALS[0]]{};

 public:
  // A job moved to the background must neither draw, nor read, nor change
  // the terminal's modes: each would stop it by SIGTTOU or SIGTTIN.
  bool InForeground() const { return tcgetpgrp(inFd_) == getpgrp(); }

  void Present(const ScreenCells& cells, int cursorCol, int cursorRow) override {
    if (!active_ || dumb_ || !owned_ || !InForeground()) return;
    if (!HoldsScreen(size_)) {
      PresentNotice(cells);
      return;
    }
    noticeShown_ = false;
    Frame next;
    next.cells = cells;
    next.cursorCol = cursorCol;
    next.cursorRow = cursorRow;
    std::string bytes =
        RenderFrame(shownValid_ ? &shown_ : nullptr, next, size_, charset_, colours_);
    shown_ = next;
    shownValid_ = true;
    if (!bytes.empty()) WriteAll(outFd_, bytes);
  }

  // A terminal too small for the screen shows one line in its place: that
  // it is too small, or the message row's text once there is one (the
  // closing message). A screen given back blank leaves the terminal blank.
  void PresentNotice(const ScreenCells& cells) {
    const bool blank = std::all_of(cells.begin(), cells.end(), [](const Cell& c) {
      return c.ch == U' ' && (c.attr & 0x7F) == 0x07;
    });
    std::string text = blank ? "" : !message_.empty() ? message_ : SmallTerminalText(size_);
    if (noticeShown_ && text == notice_) return;  // nothing new to send
    WriteAll(outFd_, RenderNotice(text, size_, charset_));
    notice_ = std::move(text);
    noticeShown_ = true;
    shownValid_ = false;  // the whole screen is drawn again once it fits
  }

  void PollKeys(std::deque<int>& keys) override {
    Gather();
    keys.insert(keys.end(), arrived_.begin(), arrived_.end());
    arrived_.clear();
  }

  // Reads and decodes whatever input has come. Called as soon as bytes
  // arrive, also during a pause: only then does the short wait after an ESC
  // still tell a lone ESC from the start of a sequence. Bytes left unread for
  // the rest of a pause would run together, so that ESC typed just before
  // another key merged with it into one Alt key, or was dropped with it.
  void Gather() {
    std::deque<int>& keys = arrived_;
    if (!active_ || !reading_ || !owned_ || !InForeground()) return;
    int waitMs = 0;
    for (;;) {
      pollfd p{inFd_, POLLIN, 0};
      int r = poll(&p, 1, waitMs);
      if (r < 0 && errno == EINTR) r = 0;
      if (r <= 0) {
        if (decoder_.Pending()) decoder_.Timeout(keys);
        return;
      }
      if (p.revents & POLLIN) {
        char buf[256];
        ssize_t n = read(inFd_, buf, sizeof buf);
        if (n > 0) {
          decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), keys);
          waitMs = decoder_.Pending() ? KEY_SEQUENCE_TIMEOUT_MS : 0;
          continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      }
      // End of input or a hung-up terminal: no key can come any more, and
      // polling it again would return at once forever.
      reading_ = false;
      decoder_.Timeout(keys);
      return;
    }
  }

  void Beep() override {
    if (active_ && owned_ && InForeground()) WriteAll(outFd_, "\a");
  }

  void Notice(std::string_view text) override {
    message_ = NoticeLine(text);
    message_.pop_back();  // its line end
    if (NoticesReachStderr()) WriteAll(STDERR_FILENO, NoticeLine(text));
  }

  // On the terminal the message row shows a notice; elsewhere, and while
  // the window is not shown (a job in the background), stderr keeps it.
  bool NoticesReachStderr() const override { return !stderrIsTerminal_ || dumb_ || !owned_; }

  bool DrawsWindow() const override { return !dumb_; }

  // Takes the terminal over when the keys come from one (stdin a terminal
  // with a foreground job); false when there is none to take.
  bool Start() {
    // The screen belongs to the terminal the keys come from, whatever
    // stdout is (a batch file's "> run.txt"); only the job in its
    // foreground may use it, so a job started in the background waits for
    // the foreground first. Anything else runs without a screen.
    if (isatty(STDIN_FILENO) != 1 || tcgetpgrp(STDIN_FILENO) < 0) return false;
    charset_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? Charset::Utf8 : Charset::Ascii;
    // https://no-color.org: set and not empty.
    const char* noColour = std::getenv("NO_COLOR");
    colours_ = noColour && *noColour ? Colours::None : Colours::Pc;
    reading_ = true;
    stderrIsTerminal_ = isatty(STDERR_FILENO) == 1;
    const char* term = std::getenv("TERM");
    dumb_ = term && std::strcmp(term, "dumb") == 0;
    outFd_ = STDOUT_FILENO;
    if (isatty(STDOUT_FILENO) != 1) {
      // Drawn on the terminal itself; stdin may be open for reading only.
      ownOutFd_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
      outFd_ = ownOutFd_ >= 0 ? ownOutFd_ : STDIN_FILENO;
    }
    modeFd_ = STDIN_FILENO;
    if (tcgetattr(modeFd_, &saved_) != 0) modeFd_ = -1;
    QuerySize();
    // What was noted before this terminal was taken is not its business.
    gResized = 0;
    gStopRequested = 0;
    gContinued = 0;
    active_ = true;
    InstallHandlers();
    Resume();
    return true;
  }

  void Stop() {
    if (!active_) return;
    Release(false);
    active_ = false;
    RestoreHandlers();
    if (ownOutFd_ >= 0) close(ownOutFd_);
    ownOutFd_ = -1;
  }

  // The descriptor keys come from while they can be read now, or -1.
  int KeyFd() const { return active_ && reading_ && owned_ ? inFd_ : -1; }
  // A job in the background looks for the foreground now and then.
  bool InBackground() const { return active_ && !owned_; }
  // The terminal hung up: no key can come any more.
  void HungUp() { reading_ = false; }

  void QuerySize() {
    winsize ws{};
    if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      size_.cols = ws.ws_col;
      size_.rows = ws.ws_row;
    } else {
      size_ = TerminalSize{};
    }
  }

  void EnterRaw() {
    if (modeFd_ < 0 || !InForeground()) return;
    // The modes to give back are those found when the terminal is taken, not
    // at the start: a job started in the background finds the shell's line
    // editor's modes then. Once ours are set, `saved` keeps the ones found.
    if (!rawOn_ && tcgetattr(modeFd_, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // ISIG stays on: Ctrl-C, Ctrl-\ and Ctrl-Z keep their meaning.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;  // reads never block: poll says when to read
    raw.c_cc[VTIME] = 0;
    // TCSANOW: keys typed before the start (ESC while the last event's job
    // still ran) stay for the run loop to read.
    rawOn_ = tcsetattr(modeFd_, TCSANOW, &raw) == 0;
  }

  // Leaves the screen as it is, puts colours, cursor and modes back. With
  // `below`, the cursor goes under the drawn screen so that the shell's
  // prompt does not land inside the window.
  void Release(bool below) {
    std::string out = "\x1b[0m\x1b[?7h\x1b[?25h";
    if (below && noticeShown_) {
      out += "\r\n";  // the notice is one row
    } else if (below) {
      int row = std::min(size_.rows, SCREEN_ROWS);
      out += "\x1b[" + std::to_string(row) + ";1H\r\n";
    }
    const bool wasOwned = owned_;
    owned_ = false;
    if (!InForeground()) return;  // the shell has the terminal now
    if (!dumb_ && wasOwned) WriteAll(outFd_, out);
    if (rawOn_) tcsetattr(modeFd_, TCSADRAIN, &saved_);
    rawOn_ = false;
  }

  // Takes the terminal when this job is (again) in its foreground: our
  // modes, and the whole screen drawn anew, since the shell or another job
  // drew on it meanwhile.
  void Resume() {
    if (!InForeground()) {
      owned_ = false;
      return;
    }
    EnterRaw();
    owned_ = true;
    QuerySize();
    shownValid_ = false;
    noticeShown_ = false;
  }

  // A job in the background is told nothing when its shell brings it to the
  // foreground (bash's fg sends no SIGCONT to a job that runs): it looks.
  // true when the screen must be sent anew.
  bool TakeBackIfForeground() {
    if (!active_) return false;
    const bool foreground = InForeground();
    if (owned_ && !foreground) owned_ = false;  // moved away without a stop
    if (owned_ || !foreground) return false;
    Resume();
    return true;
  }

  void InstallHandlers() {
    for (size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
      struct sigaction sa {};
      sa.sa_handler = OnSignal;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_RESTART;
      if (sigaction(HANDLED_SIGNALS[i], nullptr, &oldActions_[i]) != 0) continue;
      // A signal the caller set to be ignored (nohup, a background job)
      // stays ignored.
      if (oldActions_[i].sa_handler == SIG_IGN) continue;
      installed_[i] = sigaction(HANDLED_SIGNALS[i], &sa, nullptr) == 0;
    }
  }

  void RestoreHandlers() {
    for (size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i)
      if (installed_[i]) sigaction(HANDLED_SIGNALS[i], &oldActions_[i], nullptr);
    std::fill(std::begin(installed_), std::end(installed_), false);
  }

  void Suspend() {
    Release(true);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &dfl, &ours);
    raise(SIGTSTP);  // stops here until the shell continues us
    sigaction(SIGTSTP, &ours, nullptr);
    gContinued = 0;
    Resume();
  }

  // Acts on what the handlers noted; true when the screen must be sent anew.
  bool HandleSignals() {
    if (!active_) return false;
    bool repaint = false;
    if (gStopRequested) {
      gStopRequested = 0;
      Suspend();
      repaint = true;
    }
    if (gContinued) {
      // Stopped by a signal we cannot catch and continued: the shell may
      // have changed the modes and the screen meanwhile.
      gContinued = 0;
      Resume();
      repaint = true;
    }
    if (gResized) {
      gResized = 0;
      QuerySize();
      shownValid_ = false;
      noticeShown_ = false;
      repaint = true;
    }
    return repaint;
  }
};

constexpr time_t BACKGROUND_LOOK_SECONDS = 1;

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

class TtyWaits : public Waits {
 public:
  TtyWaits(Tty& tty, Console& console) : tty_(tty), console_(console) {}

  // The directory is not watched here: the run looks at it every pass, or
  // watches it through `on.readable`.
  Wake WaitUntil(const timespec& deadline, const WakeOn& on) override {
    tty_.HandleSignals();
    console_.Flush();
    // The wake-up of a signal always; the terminal's input only while it
    // can be read; the caller's descriptors.
    std::vector<pollfd> fds{{SignalWakeFd(), POLLIN, 0}, {-1, POLLIN, 0}};
    for (WaitObject fd : on.readable) fds.push_back({fd, POLLIN, 0});
    for (;;) {
      // The run acts on an interrupting signal at once.
      if (PendingInterrupt()) return Wake::Signal;
      const timespec now = Now();
      if (!Before(now, deadline)) return Wake::Deadline;
      timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
      if (left.tv_nsec < 0) {
        left.tv_nsec += 1000000000L;
        --left.tv_sec;
      }
      // In the background, a look once a second for the foreground.
      if (tty_.TakeBackIfForeground()) console_.Flush();
      if (tty_.InBackground() && left.tv_sec >= BACKGROUND_LOOK_SECONDS) {
        left.tv_sec = BACKGROUND_LOOK_SECONDS;
        left.tv_nsec = 0;
      }
      fds[1].fd = tty_.KeyFd();
      const int r = ppoll(fds.data(), fds.size(), &left, nullptr);
      if (r < 0) {
        if (errno != EINTR) nanosleep(&left, nullptr);  // never spin on a failing poll
        if (tty_.HandleSignals()) console_.Flush();
        return Wake::Signal;
      }
      if (r == 0) continue;  // the deadline, or a look for the foreground
      if (fds[0].revents) {
        DrainSignalWake();
        if (tty_.HandleSignals()) console_.Flush();
        return Wake::Signal;
      }
      for (size_t i = 2; i < fds.size(); ++i)
        if (fds[i].revents) return Wake::Readable;
      if (fds[1].fd >= 0 && fds[1].revents) {
        if (fds[1].revents & POLLIN) {
          if (on.key) return Wake::Key;  // a key, or part of one
          // Decoded now, kept for the next key read; the wait goes on.
          tty_.Gather();
          continue;
        }
        tty_.HungUp();
      }
    }
  }

 private:
  Tty& tty_;
  Console& console_;
};

}  // namespace

class Terminal::Impl {
 public:
  NoTerminal none;
  Tty tty;
  ConsoleBackend* backend = &none;
};

Terminal::Terminal() : impl_(std::make_unique<Impl>()) {
  // A reader of stderr that has gone away must not end the run before its
  // termination path has cleaned up and set the exit code.
  std::signal(SIGPIPE, SIG_IGN);
  std::setlocale(LC_CTYPE, "");
  InstallInterruptHandlers();  // for the wake-up pipe; done already by main
  if (impl_->tty.Start()) impl_->backend = &impl_->tty;
}

Terminal::~Terminal() { Stop(); }

ConsoleBackend& Terminal::backend() { return *impl_->backend; }

std::unique_ptr<Waits> Terminal::MakeWaits(Console& console) {
  return std::make_unique<TtyWaits>(impl_->tty, console);
}

void Terminal::Stop() { impl_->tty.Stop(); }

}  // namespace zv
