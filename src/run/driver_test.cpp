#include "run/driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/processes.h"
#include "platform/signals.h"
#include "platform/wall_wait.h"
#include "run/first_run.h"
#include "semaphore/semaphores.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::FakeWorld;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr const char* SETTINGS = testing::VALID_SETTINGS;

// The run on the wait it has in the program: a wall wait (here the fake
// one) that watches the directory, until a test says it does not, and ends
// for a key typed, as the terminal's does.
class DriverTest : public FakeWorld {
 protected:
  DriverTest() {
    waits.keyArrived = [this] { return !backend.typed.empty(); };
  }
  void SetUp() override { WriteStartFiles(); }
  // The settings and schedule every run starts from, in the directory the
  // test is in: a case of a table that runs in a scratch directory of its
  // own (no file of the case before it left) writes them there again.
  void WriteStartFiles() const {
    WriteBytes(Here() / "ZVTIMER.INI", SETTINGS);
    // Wednesday 11 March 2026, 05:50: the next event is today at 06:30.
    WriteBytes(Here() / "ZVTIMER.CFG", "******* 06:30 120 N Daily backup\n");
  }
  void TearDown() override { SetPendingInterrupt(0); }
  // A case of a table in a scratch directory of its own, which the runs
  // work in while it lasts.
  class CaseDir {
   public:
    explicit CaseDir(DriverTest& test) : test_(test) { test_.caseDir_ = &dir_; }
    ~CaseDir() { test_.caseDir_ = nullptr; }
    CaseDir(const CaseDir&) = delete;
    CaseDir& operator=(const CaseDir&) = delete;

   private:
    DriverTest& test_;
    testing::ScratchDir dir_;
  };
  // The directory the runs work in: the case's, or the test's.
  const testing::ScratchDir& Here() const { return caseDir_ ? *caseDir_ : dir; }
  const WorkDir& RunDir() const { return Here().work(); }
  // Runs the timer until it ends; the exit code (the whole outcome is kept).
  int Run(const FileReader& reader = SystemFileReader()) { return RunIn(RunDir(), reader); }
  // The same in `workDir`, which may be shown by a name of its own.
  int RunIn(const WorkDir& workDir, const FileReader& reader = SystemFileReader()) {
    outcome = RunTimer(
        RunEnv{clock, waits, console, workDir, wallWait, &reader, recordSettle, &serviceManager});
    return outcome.exitCode;
  }
  // The pause between writing the lock record and reading it back.
  LockPause recordSettle;
  // Writes the record of another timer that runs (through another path to
  // the directory, whose locks this timer's do not meet), and the working
  // files it made.
  void AnotherTimerTakesTheDirectory() const {
    WriteBytes(Here() / "ZVTIMER.LCK",
               FormatLockRecord(RecordOf(testing::AnotherLiveProcess(), 1)));
    for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
      WriteBytes(Here() / name, "second\r\n");
  }
  // That the run gave way to that timer: exit 1 and why, no event recorded,
  // its files left as they were.
  void GaveWay() {
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(LastNotice(), " Error: Another timer is waiting in this directory ");
    EXPECT_FALSE(Exists(Here() / "LASTEVEN.DAT"));
    for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
      EXPECT_EQ(ReadBytes(Here() / name), "second\r\n") << name;
  }
  // The reason lines of the last run, one after the other.
  std::string Reasons() const {
    std::string all;
    for (const std::string& line : outcome.reasonLines) all += line;
    return all;
  }
  // The line that says where the example files are, after a missing
  // settings or schedule file's reason.
  static std::string Examples() {
    const testing::ScratchDir empty;
    return "zvtimer: " + MissingFileHints(empty, "ZVTIMER.INI").at(0) + "\n";
  }
  Outcome outcome;
  testing::FakeServiceManager serviceManager;     // told of every run
  const testing::ScratchDir* caseDir_ = nullptr;  // set while a CaseDir lasts
  std::string LastNotice() const { return backend.notices.empty() ? "" : backend.notices.back(); }
  // The ticks slept when the fake clock has moved `seconds` on from where
  // it stood after `fromTick` ticks.
  static int64_t TicksUntil(int64_t fromTick, int64_t seconds) {
    const int64_t target = fromTick * 92 / 1675 + seconds;
    return (target * 1675 + 91) / 92;
  }
  const std::string EVENT_RECORD = "1773225000 120 N Daily backup\r\n";
  // Types `keys` when the timer has slept `afterTicks` ticks.
  void TypeAt(int64_t afterTicks, const std::vector<int>& keys) {
    waits.at.emplace_back(afterTicks, [this, keys] {
      for (int k : keys) backend.typed.push_back(k);
    });
  }
};

// Every way out of the wait, with the directory watched and without: the
// exit code (or the signal the process ends by), the closing message and
// the ticks slept. From 06:29:00 each comes 500 ticks (27 s) into the wait,
// the event at 06:30:00; then the way out's closing pause.
TEST_F(DriverTest, EveryWayOutOfTheWaitWithTheDirectoryWatchedOrNot) {
  const int64_t event = TicksUntil(0, 60);
  struct Case {
    const char* what;
    std::function<void()> act;  // at tick 500; none for the event
    int exitCode;
    int signal;
    const char* message;
    int64_t watched;    // ticks slept where the directory is watched
    int64_t unwatched;  // and where it is looked at each pass pause (18 ticks)
  };
  const Case cases[] = {
      {"ESC", [this] { backend.typed.push_back(27); }, 2, 0, " ** User abort ** ", 500 + 36,
       500 + 36},
      {"F10", [this] { backend.TypeExtended(0x44); }, 250, 0, " ** Function key abort <F10> ** ",
       500 + 18, 500 + 18},
      {"the event", nullptr, 120, 0, " ** Event abort ** ", event + 18, event + 18},
      // Unwatched: seen at the look that ends the pass pause it came in.
      {"an abort semaphore",
       [this] {
         WriteBytes(Here() / "ZVABORT.7", "");
         wallWait.directoryNews = true;
       },
       7, 0, " ** Semaphore abort (errorlevel 7) ** ", 500 + 18, 28 * 18 + 18},
      {"SIGTERM", [] { SetPendingInterrupt(SIGTERM); }, 0, SIGTERM,
       " ** Interrupted by SIGTERM ** ", 500, 500},
  };
  for (bool watched : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (watched ? ", watched" : ", unwatched"));
      CaseDir caseDir(*this);
      WriteStartFiles();
      clock.Set(2026, 3, 11, 6, 29, 0);
      SetPendingInterrupt(0);
      waits.slept = 0;
      waits.at.clear();
      if (c.act) waits.at.emplace_back(500, c.act);
      wallWait.watching = watched;
      backend.notices.clear();
      EXPECT_EQ(Run(), c.exitCode);
      EXPECT_EQ(outcome.signal, c.signal);
      EXPECT_EQ(backend.notices, std::vector<std::string>{c.message});
      EXPECT_EQ(waits.slept, watched ? c.watched : c.unwatched);
      // Each cleans up and gives the screen back; only the event is recorded.
      for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT", "ZVABORT.7"})
        EXPECT_FALSE(Exists(Here() / name)) << name;
      EXPECT_EQ(Exists(Here() / "LASTEVEN.DAT"), c.exitCode == 120);
      EXPECT_EQ(console.CellAt(27, 5).ch, U' ');
    }
  }
}

TEST_F(DriverTest, WaitSemaphoreExistsWhileWaiting) {
  bool seen = false;
  waits.at.emplace_back(
      5, [&] { seen = Exists(Here() / "ZVWAIT.SEM") && ReadBytes(Here() / "ZVWAIT.SEM").empty(); });
  TypeAt(40, {27});
  EXPECT_EQ(Run(), 2);
  EXPECT_TRUE(seen);
}

TEST_F(DriverTest, UnassignedKeysAndLookalikeCharactersDoNothingOnePerPass) {
  // F2 is not assigned; ';' and Ctrl-R share their codes with F1 and Alt-E.
  backend.TypeExtended(0x3C);
  backend.typed.push_back(';');
  backend.typed.push_back(18);
  backend.typed.push_back(27);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(waits.slept, 3 * 18 + 36);  // ESC came in the fourth pass
  EXPECT_EQ(backend.notices.size(), 1u);
}

TEST_F(DriverTest, EventEndsTheRunInThePassWhoseClockEqualsItsTime) {
  clock.Set(2026, 3, 11, 6, 29, 58);
  EXPECT_EQ(Run(), 120);
  EXPECT_EQ(LastNotice(), " ** Event abort ** ");
  EXPECT_EQ(ReadBytes(Here() / "LASTEVEN.DAT").substr(ReadBytes(Here() / "LASTEVEN.DAT").find(' ')),
            " 120 N Daily backup\r\n");
  EXPECT_EQ(clock.Local().hour, 6);
  EXPECT_EQ(clock.Local().minute, 30);
  EXPECT_LE(clock.Local().second, 2);
}

TEST_F(DriverTest, TheLastLineFiresWithoutItsLineEndAndAFinalCtrlZIsNoLine) {
  for (const char* schedule :
       {"; one event\n******* 06:30 120 N Daily backup", "******* 06:30 120 N Daily backup\x1A",
        "******* 06:30 120 N Daily backup\r\n\x1A"}) {
    SCOPED_TRACE(schedule);
    CaseDir caseDir(*this);
    WriteStartFiles();
    WriteBytes(Here() / "ZVTIMER.CFG", schedule);
    clock.Set(2026, 3, 11, 6, 29, 59);
    EXPECT_EQ(Run(), 120);
    const std::string record = ReadBytes(Here() / "LASTEVEN.DAT");
    EXPECT_EQ(record.substr(record.find(' ')), " 120 N Daily backup\r\n");
  }
}

TEST_F(DriverTest, WithoutAWindowStderrSaysWhatTheRunWaitsForAndWhichEventFired) {
  backend.window = false;
  clock.Set(2026, 3, 11, 6, 29, 58);
  EXPECT_EQ(Run(), 120);
  const std::string event = "2026-03-11 Wed 06:30  exit 120          Daily backup";
  EXPECT_EQ(backend.notices,
            (std::vector<std::string>{"waiting for " + event + "  (in 2s)", "event due: " + event,
                                      " ** Event abort ** "}));
  // An event whose time has come when the run starts.
  WriteBytes(Here() / "ZVTIMER.CFG", "******* 04:00 130 Y Clean-up\n");
  WriteBytes(Here() / "LASTEVEN.DAT",
             std::to_string(LocalToClockValue(2026, 3, 10, 4 * 3600)) + " 130 Y Clean-up\r\n");
  clock.Set(2026, 3, 11, 5, 50);
  backend.notices.clear();
  EXPECT_EQ(Run(), 130);
  ASSERT_FALSE(backend.notices.empty());
  EXPECT_EQ(backend.notices[0], "due at once: 2026-03-11 Wed 04:00  exit 130  forced  Clean-up");

  // A window shows all that: stderr gets nothing more than before.
  backend.window = true;
  backend.notices.clear();
  clock.Set(2026, 3, 11, 5, 50);
  backend.typed.push_back(27);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(backend.notices, std::vector<std::string>{" ** User abort ** "});
}

TEST_F(DriverTest, TheServiceManagerHearsWhatTheRunWaitsForAndHowItEnded) {
  const std::string waiting = "READY=1\nSTATUS=Waiting for Daily backup at Wed 06:30 (exit 120)\n";
  // Told before the run first sleeps.
  size_t toldBeforeTheFirstSleep = 0;
  waits.at.emplace_back(1, [&] { toldBeforeTheFirstSleep = serviceManager.notices.size(); });
  TypeAt(40, {27});
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(toldBeforeTheFirstSleep, 1u);
  EXPECT_EQ(serviceManager.notices,
            (std::vector<std::string>{waiting, "STATUS=** User abort **\n"}));

  struct Case {
    const char* what;
    const char* schedule;
    int hour, minute, second;
    std::vector<std::string> notices;
  } cases[] = {
      {"the event comes",
       "******* 06:30 120 N Daily backup\n",
       6,
       29,
       58,
       {waiting, "STATUS=** Event abort (errorlevel 120) **\n"}},
      // Controls in the subject are shown, not passed on; the code is the
      // exit code, its low eight bits.
      {"a subject with controls",
       "******* 06:30 300 N Daily\x1b[2J\x0b backup\n",
       6,
       29,
       58,
       {"READY=1\nSTATUS=Waiting for Daily^[[2J^K backup at Wed 06:30 (exit 44)\n",
        "STATUS=** Event abort (errorlevel 300) **\n"}},
      // Refused before it waits: not ready, and why.
      {"a refused schedule",
       "******* 6:30 120 N x\n",
       5,
       50,
       0,
       {"STATUS=Error: Error or no event found in ZVTIMER.CFG\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaseDir caseDir(*this);
    WriteStartFiles();
    WriteBytes(Here() / "ZVTIMER.CFG", c.schedule);
    clock.Set(2026, 3, 11, c.hour, c.minute, c.second);
    serviceManager.notices.clear();
    Run();
    EXPECT_EQ(serviceManager.notices, c.notices);
  }

  // Stopped by a signal, as `systemctl stop` stops it: the signal said,
  // never that it stops (which would stop the whole loop).
  serviceManager.notices.clear();
  clock.Set(2026, 3, 11, 5, 50);
  waits.slept = 0;
  waits.at.emplace_back(40, [] { SetPendingInterrupt(SIGTERM); });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(serviceManager.notices,
            (std::vector<std::string>{waiting, "STATUS=** Interrupted by SIGTERM **\n"}));
}

TEST_F(DriverTest, AZoneTheLibraryDoesNotKnowIsSaidOnStderrOnce) {
  testing::ScopedTimeZone inZone("Europe/Berln");
  const std::string warning =
      "TZ: warning: \"Europe/Berln\" names no time zone; the timer runs in UTC";
  backend.window = false;
  backend.typed.push_back(27);
  EXPECT_EQ(Run(), 2);
  ASSERT_FALSE(backend.notices.empty());
  EXPECT_EQ(backend.notices[0], warning);
  EXPECT_EQ(Reasons(), "");
  // Under a window, which would cover it, once the terminal is given back.
  backend.window = true;
  backend.notices.clear();
  backend.typed.push_back(27);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(backend.notices, std::vector<std::string>{" ** User abort ** "});
  EXPECT_EQ(Reasons(), "zvtimer: " + warning + "\n");
  // Before the reason of a way out that has one.
  std::filesystem::remove(Here() / "ZVTIMER.INI");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Reasons(), "zvtimer: " + warning +
                           "\nzvtimer: ZVTIMER.INI: No such file or directory\n" + Examples());
}

TEST_F(DriverTest, KeyWinsOverADueEventAndEventWinsOverASemaphore) {
  // From 06:29:58 the clock reaches 06:30:00 at the 37th tick.
  clock.Set(2026, 3, 11, 6, 29, 58);
  TypeAt(37, {27});
  EXPECT_EQ(Run(), 2);
  EXPECT_FALSE(Exists(Here() / "LASTEVEN.DAT"));

  clock.Set(2026, 3, 11, 6, 29, 58);
  waits.slept = 0;
  waits.at.clear();
  waits.at.emplace_back(37, [this] { WriteBytes(Here() / "ZVABORT.7", ""); });
  EXPECT_EQ(Run(), 120);
  EXPECT_TRUE(Exists(Here() / "ZVABORT.7"));  // it ends the next run

  clock.Set(2026, 3, 11, 5, 50, 0);
  EXPECT_EQ(Run(), 7);
  EXPECT_EQ(LastNotice(), " ** Semaphore abort (errorlevel 7) ** ");
  EXPECT_FALSE(Exists(Here() / "ZVABORT.7"));
}

TEST_F(DriverTest, ForcedEventMissedWhileNoTimerRanIsCaughtUpAtTheFirstPass) {
  WriteBytes(Here() / "ZVTIMER.CFG",
             "******* 04:00 110 Y Clean-up\n******* 06:30 120 N Daily backup\n");
  // The last event was yesterday's clean-up; today's ran while no timer did.
  const int64_t yesterday0400 = LocalToClockValue(2026, 3, 10, 4 * 3600);
  WriteBytes(Here() / "LASTEVEN.DAT", std::to_string(yesterday0400) + " 110 Y Clean-up\r\n");
  EXPECT_EQ(Run(), 110);
  EXPECT_EQ(waits.slept, 18);
  const std::string record = ReadBytes(Here() / "LASTEVEN.DAT");
  EXPECT_EQ(record.substr(record.find(' ')), " 110 Y Clean-up\r\n");
  EXPECT_NE(record, std::to_string(yesterday0400) + " 110 Y Clean-up\r\n");
}

TEST_F(DriverTest, StartUpFailuresShowTheirMessageAndEndWithOne) {
  struct Case {
    const char* settings;
    const char* schedule;
    const char* message;
  } cases[] = {
      {nullptr, "******* 06:30 120 N x\n", " Error: Could not open ZVTIMER.INI "},
      {SETTINGS, nullptr, " Error: Failed to open ZVTIMER.CFG or EVENTS.TMP "},
      {SETTINGS, "******* 6:30 120 N x\n", " Error: Error or no event found in ZVTIMER.CFG "},
      {SETTINGS, "------- 06:30 120 N x\n", " Error: Error or no event found in ZVTIMER.CFG "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CaseDir caseDir(*this);
    if (c.settings) WriteBytes(Here() / "ZVTIMER.INI", c.settings);
    if (c.schedule) WriteBytes(Here() / "ZVTIMER.CFG", c.schedule);
    // Working files an earlier run left go too.
    for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
      WriteBytes(Here() / name, "old\r\n");
    backend.notices.clear();
    waits.slept = 0;
    EXPECT_EQ(Run(), 1) << c.message;
    EXPECT_EQ(LastNotice(), c.message);
    EXPECT_EQ(waits.slept, 36);
    for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
      EXPECT_FALSE(Exists(Here() / name)) << name << " after " << c.message;
  }
}

TEST_F(DriverTest, EventErrorlevelEndsWithItsLowEightBits) {
  struct Case {
    const char* token;
    int code;
  } cases[] = {{"300", 44}, {"-5", 251}, {"000", 0}, {"1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    CaseDir caseDir(*this);  // no LASTEVEN.DAT of the case before
    WriteStartFiles();
    WriteBytes(Here() / "ZVTIMER.CFG", std::string("******* 06:30 ") + c.token + " N x\n");
    clock.Set(2026, 3, 11, 6, 29, 59);
    waits.slept = 0;
    EXPECT_EQ(Run(), c.code);
    EXPECT_EQ(waits.slept, TicksUntil(0, 1) + 18) << "fired at its second, then the closing pause";
    EXPECT_EQ(LastNotice(), " ** Event abort ** ");
  }
}

TEST_F(DriverTest, LogNamesTheEventsErrorlevelAndTheIllegalSemaphore) {
  const std::string logDir = dir.path().string();
  WriteBytes(Here() / "ZVTIMER.INI",
             std::string("Logging = Y\nLogDirectory = ") + logDir +
                 "\nF1 = 0\nF2 = 0\nF3 = 0\nF4 = 0\nF5 = 0\nF6 = 0\nF7 = 0\n"
                 "F8 = 0\nF9 = 0\nF10 = 0\n");
  clock.Set(2026, 3, 5, 6, 29, 59);  // a Thursday
  EXPECT_EQ(Run(), 120);
  EXPECT_EQ(LastNotice(), " ** Event abort ** ");

  WriteBytes(Here() / "ZVABORT.ABC", "");
  clock.Set(2026, 3, 5, 9, 12, 0);
  waits.slept = 0;
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(waits.slept, 18 + 18);  // the illegal value is shown a while, then the closing pause
  EXPECT_FALSE(Exists(Here() / "ZVABORT.ABC"));
  EXPECT_EQ(backend.notices[backend.notices.size() - 2], " Error: Illegal value semaphore abort ");
  EXPECT_EQ(LastNotice(), " ** Semaphore abort (errorlevel 3) ** ");

  EXPECT_EQ(ReadBytes(Here() / logDir + "/ZVTIMER.LOG"),
            "** 5 Mar 2026 06:29:59\r\n"
            "06:30:00 ** Event abort (errorlevel 120) ** \r\n"
            "\r\n\r\n"
            "** 5 Mar 2026 09:12:00\r\n"
            "09:12:00 Error: Illegal value semaphore abort \r\n"
            "09:12:00 ** Semaphore abort (errorlevel 3) ** \r\n"
            "\r\n\r\n");
}

// The refusal outlives the window: the timer that keeps the directory is
// named as --status names it, with its process and since when.
TEST_F(DriverTest, ARefusedSecondTimerNamesTheFirstOnStderr) {
  int first = -1;
  FileFailure failure;
  ASSERT_EQ(LockFile(dir, "ZVTIMER.LCK", first, &failure), LockResult::Locked);
  const int64_t since = LocalToClockValue(2026, 3, 11, 5 * 3600);
  ASSERT_TRUE(WriteLockRecord(first, FormatLockRecord(RecordOf(OwnProcess(), since))));
  for (bool window : {true, false}) {
    backend.window = window;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Reasons(), "zvtimer: another timer is waiting in this directory: process " +
                             std::to_string(OwnProcessId()) + ", since 2026-03-11 05:00:00\n");
  }
  ReleaseLock(first);
}

TEST_F(DriverTest, ASecondTimerInTheDirectoryLogsWhyAndTouchesNoWorkingFile) {
  const std::string logDir = dir.path().string();
  WriteBytes(Here() / "ZVTIMER.INI",
             std::string("Logging = Y\nLogDirectory = ") + logDir +
                 "\nF1 = 0\nF2 = 0\nF3 = 0\nF4 = 0\nF5 = 0\nF6 = 0\nF7 = 0\n"
                 "F8 = 0\nF9 = 0\nF10 = 0\n");
  // The first timer's files, and its lock (held through another open file).
  for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
    WriteBytes(Here() / name, "first\r\n");
  int first = -1;
  FileFailure failure;
  ASSERT_EQ(LockFile(dir, "ZVTIMER.LCK", first, &failure), LockResult::Locked);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(LastNotice(), " Error: Another timer is waiting in this directory ");
  for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
    EXPECT_EQ(ReadBytes(Here() / name), "first\r\n") << name;
  EXPECT_NE(ReadBytes(Here() / logDir + "/ZVTIMER.LOG")
                .find(" Error: Another timer is waiting in this directory \r\n"),
            std::string::npos);
  // Said where it stays once the window is gone; this one wrote no record.
  EXPECT_EQ(Reasons(),
            "zvtimer: another timer is waiting in this directory (its process id is not "
            "recorded)\n");

  // Once the first timer is gone (crashed: nobody deleted its files), the
  // next run takes the directory over.
  ReleaseLock(first);
  backend.typed.push_back(27);
  EXPECT_EQ(Run(), 2);
  for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
    EXPECT_FALSE(Exists(Here() / name)) << name;
}

// ZVTIMER.LCK deleted under a waiting timer: a second timer must not wait
// beside it, and of the two only one may fire the event.
TEST_F(DriverTest, ADeletedLockFileLetsNoSecondTimerFireTheEvent) {
  // From 06:29:58 the clock reaches 06:30:00 at the 37th tick.
  clock.Set(2026, 3, 11, 6, 29, 58);
  // Where the directory itself is locked, the second timer is refused.
  LockResult second = LockResult::Failed;
  waits.at.emplace_back(5, [&] {
    std::filesystem::remove(Here() / "ZVTIMER.LCK");
    int fd = -1;
    second = LockDirectory(dir, fd);
    ReleaseLock(fd);
  });
  EXPECT_EQ(Run(), 120);
  EXPECT_EQ(second, LockResult::Held);
  EXPECT_TRUE(Exists(Here() / "ZVTIMER.LCK"));  // taken again when it was missed

  // Where it cannot be (a network share), the second timer takes a new lock
  // file; the first sees it when the directory changes and leaves it the
  // directory and its files.
  for (bool directoryTimeKept : {false, true}) {
    SCOPED_TRACE(directoryTimeKept ? "directory time kept" : "directory changed");
    CaseDir caseDir(*this);
    WriteStartFiles();
    clock.Set(2026, 3, 11, 6, 29, 58);
    waits.slept = 0;
    waits.at.clear();
    int other = -1;
    waits.at.emplace_back(5, [&] {
      struct stat before;
      ASSERT_EQ(::stat((Here() / ".").c_str(), &before), 0);
      std::filesystem::remove(Here() / "ZVTIMER.LCK");
      FileFailure failure;
      ASSERT_EQ(LockFile(RunDir(), "ZVTIMER.LCK", other, &failure), LockResult::Locked);
      for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
        WriteBytes(Here() / name, "second\r\n");
      wallWait.directoryNews = true;  // its new wait semaphore ends the wait
      // Unseen until the check just before the event fires.
      if (directoryTimeKept) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, (Here() / ".").c_str(), times, 0), 0);
      }
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(LastNotice(), " Error: Another timer is waiting in this directory ");
    // At once, or at the event's second (06:30:00), then the closing pause.
    EXPECT_EQ(waits.slept, (directoryTimeKept ? TicksUntil(0, 2) : 5) + 36);
    EXPECT_FALSE(Exists(Here() / "LASTEVEN.DAT"));
    for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP", "NEXTEVEN.DAT"})
      EXPECT_EQ(ReadBytes(Here() / name), "second\r\n") << name;
    ReleaseLock(other);
  }
}

// Two timers started at once through two paths to the directory whose
// locks do not meet: the other one wrote its record after this one did, so
// this one gives way before it writes anything.
TEST_F(DriverTest, ATimerWhoseRecordIsWrittenOverAsItStartsGivesWay) {
  recordSettle = [this] { AnotherTimerTakesTheDirectory(); };
  EXPECT_EQ(Run(), 1);
  GaveWay();
}

TEST_F(DriverTest, ARecordThatIsThereButCannotBeReadStopsTheStart) {
  // Taking such a record as none would skip a missed forced event, and a
  // link would have the record replaced where it points.
  const std::string elsewhere = (dir.path() / "elsewhere").string();
  WriteBytes(Here() / elsewhere, "1773133200 110 Y Clean-up\r\n");
  const std::function<void()> makers[] = {
      [this] { std::filesystem::create_directory(Here() / "LASTEVEN.DAT"); },
      [&] { std::filesystem::create_symlink(elsewhere, Here() / "LASTEVEN.DAT"); },
      [this] { ASSERT_EQ(mkfifo((Here() / "LASTEVEN.DAT").c_str(), 0600), 0); },
  };
  for (const auto& make : makers) {
    CaseDir caseDir(*this);
    WriteStartFiles();
    make();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(LastNotice(), " Error: LASTEVEN.DAT is not a readable file ");
    EXPECT_EQ(Reasons().rfind("zvtimer: LASTEVEN.DAT: ", 0), 0u) << Reasons();
    EXPECT_FALSE(Exists(Here() / "EVENTS.TMP"));
  }
  EXPECT_EQ(ReadBytes(Here() / elsewhere), "1773133200 110 Y Clean-up\r\n");

  // Missing and empty are no record: the run waits.
  for (bool empty : {false, true}) {
    CaseDir caseDir(*this);
    WriteStartFiles();
    if (empty) WriteBytes(Here() / "LASTEVEN.DAT", "");
    backend.typed.push_back(27);
    EXPECT_EQ(Run(), 2) << empty;
  }
}

TEST_F(DriverTest, FailuresOfTheSystemNameTheFileAndTheReason) {
  struct Case {
    std::function<void()> arrange;
    const char* message;
    std::string reason;
  } cases[] = {
      {[this] { std::filesystem::remove(Here() / "ZVTIMER.INI"); },
       " Error: Could not open ZVTIMER.INI ",
       "zvtimer: ZVTIMER.INI: No such file or directory\n" + Examples()},
      {[this] { std::filesystem::create_directory(Here() / "EVENTS.TMP"); },
       " Error: Failed to open ZVTIMER.CFG or EVENTS.TMP ",
       "zvtimer: EVENTS.TMP: Is a directory\n"},
      {[this] { std::filesystem::create_directory(Here() / "NEXTEVEN.DAT"); },
       " Error: Failed to open ZVTIMER.TMP or ZVNEXTEV.DAT ",
       "zvtimer: NEXTEVEN.DAT: Is a directory\n"},
      {[this] { std::filesystem::create_directory(Here() / "ZVWAIT.SEM"); },
       " Error: Unable to write Wait Semaphore ", "zvtimer: ZVWAIT.SEM: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    CaseDir caseDir(*this);
    WriteStartFiles();
    c.arrange();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(LastNotice(), c.message);
    EXPECT_EQ(Reasons(), c.reason) << LastNotice();
  }
  // A timer started with --dir names the file with the directory.
  CaseDir caseDir(*this);
  WriteStartFiles();
  std::filesystem::remove(Here() / "ZVTIMER.INI");
  EXPECT_EQ(RunIn(Here().ShownAs("/srv/timer")), 1);
  EXPECT_EQ(Reasons(), "zvtimer: /srv/timer/ZVTIMER.INI: No such file or directory\n" + Examples());
}

TEST_F(DriverTest, AReadErrorInAFileOfTheStartEndsItWithThatFilesMessageAndTheReason) {
  // The schedule's event lies behind 64 KiB of comments: a read error there,
  // taken for the end of the file, would leave no event at all (or, with an
  // event before it, the wrong one).
  const std::string comments(70 * 1024, ';');
  struct Case {
    const char* file;
    size_t after;  // bytes read before the read fails
    const char* message;
  } cases[] = {
      {"ZVTIMER.INI", 10, " Error: Could not open ZVTIMER.INI "},
      {"ZVTIMER.CFG", 64 * 1024, " Error: Failed to open ZVTIMER.CFG or EVENTS.TMP "},
      {"LASTEVEN.DAT", 0, " Error: LASTEVEN.DAT is not a readable file "},
      {"EVENTS.TMP", 0, " Error: Failed to open ZVTIMER.TMP or ZVNEXTEV.DAT "},
      {"NEXTEVEN.DAT", 0, " Error: Failed to open NEXTEVEN.DAT "},
  };
  const auto writeFiles = [this, &comments] {
    WriteStartFiles();
    WriteBytes(Here() / "ZVTIMER.CFG", comments + "\n******* 06:30 120 N Daily backup\n");
    WriteBytes(Here() / "LASTEVEN.DAT", "1773133200 130 Y Clean-up\r\n");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CaseDir caseDir(*this);
    writeFiles();
    EXPECT_EQ(Run(testing::ReadFault(c.file, c.after)), 1);
    EXPECT_EQ(LastNotice(), c.message);
    EXPECT_EQ(Reasons(), std::string("zvtimer: ") + c.file + ": Input/output error\n");
  }
  // Without the fault the same files start a run.
  writeFiles();
  backend.typed.push_back(27);
  EXPECT_EQ(Run(), 2);
}

TEST_F(DriverTest, AnAbortSemaphoreThatCannotBeDeletedIsAnErrorNotItsValue) {
  // A directory made read-only while the timer waits keeps the file; root
  // deletes it all the same, so as root only the end-to-end test (which
  // drops its uid) shows this.
  if (geteuid() == 0) GTEST_SKIP() << "root deletes anything (the end-to-end test drops its uid)";
  waits.at.emplace_back(5, [this] {
    WriteBytes(Here() / "ZVABORT.7", "");
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    wallWait.directoryNews = true;
  });
  EXPECT_EQ(Run(), 1);
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(LastNotice(), " Error: Unable to delete ZVABORT.7 ");
  EXPECT_EQ(Reasons(), "zvtimer: ZVABORT.7: Permission denied\n");
}

TEST_F(DriverTest, LoggingOffNeverTouchesALogFile) {
  std::filesystem::create_directory(Here() / "logs");
  WriteBytes(Here() / "logs/ZVTIMER.LOG", "old\r\n");
  WriteBytes(Here() / "ZVTIMER.INI",
             std::string(SETTINGS) + "LogDirectory = " + dir.path().string() + "/logs\n");
  backend.typed.push_back(27);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(ReadBytes(Here() / "logs/ZVTIMER.LOG"), "old\r\n");
  EXPECT_FALSE(Exists(Here() / "ZVTIMER.LOG"));
}

TEST_F(DriverTest, ARefusedFileEndsWithItsMessageAndLeavesTheChecksErrorsAsReasonLines) {
  std::string noF7 = SETTINGS;
  noF7.erase(noF7.find("F7 = 0\n"), 7);
  struct Case {
    const char* what;
    std::string ini, cfg;
    const char* shownName;
    const char* message;
    const char* reasons;
  } cases[] = {
      {"a time without its leading zero", SETTINGS,
       "; the morning\n******* 05:00 120 N Early\n******* 6:30 120 N Backup\n", "",
       " Error: Error or no event found in ZVTIMER.CFG ",
       "ZVTIMER.CFG:3:9: error: time \"6:30\" is not HH:MM\n"},
      {"the same, with --dir", SETTINGS, "******* 6:30 120 N Backup\n", "/srv/t",
       " Error: Error or no event found in ZVTIMER.CFG ",
       "/srv/t/ZVTIMER.CFG:1:9: error: time \"6:30\" is not HH:MM\n"},
      {"a missing key", noF7, "******* 06:30 120 N Daily backup\n", "",
       " Error in ZVTIMER.INI (required value missing) ",
       "ZVTIMER.INI: error: no F7 value (every key from F1 to F10 needs a line; 0 for no "
       "errorlevel)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(Here() / "ZVTIMER.INI", c.ini);
    WriteBytes(Here() / "ZVTIMER.CFG", c.cfg);
    EXPECT_EQ(RunIn(Here().ShownAs(c.shownName)), 1);
    EXPECT_EQ(LastNotice(), c.message);
    EXPECT_EQ(Reasons(), c.reasons);
    EXPECT_EQ(waits.slept, 36);
    waits.slept = 0;
  }
}

TEST_F(DriverTest, AnInterruptingSignalDuringStartUpEndsItBeforeTheNextStep) {
  SetPendingInterrupt(SIGINT);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(outcome.signal, SIGINT);
  EXPECT_EQ(LastNotice(), " ** Interrupted by SIGINT ** ");
  EXPECT_FALSE(Exists(Here() / "EVENTS.TMP"));
  EXPECT_FALSE(Exists(Here() / "ZVWAIT.SEM"));
}

TEST_F(DriverTest, ASignalWhileAPanelIsShownClosesItAndEndsTheRun) {
  TypeAt(5, {0, 0x23});  // Alt-H: the panel would stay up to five seconds
  waits.at.emplace_back(30, [] { SetPendingInterrupt(SIGQUIT); });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(outcome.signal, SIGQUIT);
  EXPECT_LE(waits.slept, 31);
}

TEST_F(DriverTest, WakesOnceAMinuteForTheClockAndFiresOnTheEventsSecond) {
  // 05:50:00 to 06:30:00: thirty-nine minutes for the clock, then the
  // event, which is due at the tick its second begins.
  EXPECT_EQ(Run(), 120);
  EXPECT_EQ(wallWait.wakes.size(), 40u);
  EXPECT_EQ(waits.slept, TicksUntil(0, 40 * 60) + 18);
  EXPECT_EQ(ReadBytes(Here() / "LASTEVEN.DAT"), EVENT_RECORD);
}

TEST_F(DriverTest, AClockSetBackKeepsTheSameEventAwaitedAndFiresNothingElse) {
  clock.Set(2026, 3, 11, 6, 29, 0);
  // Five seconds in, the clock goes back half an hour.
  waits.at.emplace_back(92, [this] { clock.Set(2026, 3, 11, 5, 59, 5); });
  // Well past the real 06:30, and still before the set clock's.
  bool stillWaiting = false;
  waits.at.emplace_back(TicksUntil(92, 5 * 60), [&] {
    stillWaiting = Exists(Here() / "ZVWAIT.SEM") && !Exists(Here() / "LASTEVEN.DAT") &&
                   ReadBytes(Here() / "NEXTEVEN.DAT") == EVENT_RECORD && backend.notices.empty();
  });
  EXPECT_EQ(Run(), 120);
  EXPECT_TRUE(stillWaiting);
  EXPECT_EQ(ReadBytes(Here() / "LASTEVEN.DAT"), EVENT_RECORD);
  EXPECT_EQ(waits.slept, TicksUntil(92, 30 * 60 + 55) + 18);
  EXPECT_EQ(std::count(wallWait.wakes.begin(), wallWait.wakes.end(), WallWake::ClockSet), 1);
}

TEST_F(DriverTest, AClockSetForwardPastTheEventFiresItInThatPass) {
  waits.at.emplace_back(500, [this] { clock.Set(2026, 3, 11, 6, 45, 0); });
  EXPECT_EQ(Run(), 120);
  EXPECT_EQ(waits.slept, 500 + 18);
  EXPECT_EQ(wallWait.wakes.back(), WallWake::ClockSet);
  EXPECT_EQ(ReadBytes(Here() / "LASTEVEN.DAT"), EVENT_RECORD);
}

// The record is read again on the wake-ups the run has anyway: each
// minute's, each second's where the directory is not watched (a share, a
// FUSE view), and just before the event is recorded.
TEST_F(DriverTest, ARecordAnotherLiveTimerWroteEndsTheWaitAtTheNextWakeUp) {
  struct Case {
    const char* name;
    bool watching;
    int minute, second;  // the clock's when the run starts, at 06:MM:SS
  } cases[] = {
      {"at the next minute", true, 28, 0},
      {"before the event is recorded", true, 29, 50},
      {"a second later on a share", false, 28, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseDir caseDir(*this);
    WriteStartFiles();
    clock.Set(2026, 3, 11, 6, c.minute, c.second);
    wallWait.watching = c.watching;
    wallWait.wakes.clear();
    waits.at.clear();
    waits.slept = 0;
    waits.at.emplace_back(5, [this] { AnotherTimerTakesTheDirectory(); });
    Run();
    GaveWay();
    EXPECT_EQ(wallWait.wakes.size(), 1u);  // at the first wake-up
  }
}

// Temporaries a replacement killed before its rename left: a start removes
// those of this user that are old enough, and nothing that may be under way
// or was put there otherwise.
TEST_F(DriverTest, AStartRemovesStaleTemporariesOfTheWorkingFilesOnly) {
  const int64_t now = clock.Read().seconds;
  const auto aged = [&](const std::string& name, int64_t age) {
    WriteBytes(Here() / name, "1773200000 120 N Da");
    const timespec times[2] = {{now - age, 0}, {now - age, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (Here() / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  };
  aged("LASTEVEN.DAT.tmp-Ab3xYz", 61);
  aged("EVENTS.TMP.tmp-000000", 3600);
  aged("LASTEVEN.DAT.tmp-fresh1", 59);  // may be a replacement under way
  aged("LASTEVEN.DAT.tmp-linked", 600);
  std::filesystem::create_hard_link(Here() / "LASTEVEN.DAT.tmp-linked", Here() / "other");
  aged("LASTEVEN.DAT.tmp-1234567", 600);  // not a temporary's name
  aged("LASTEVEN.DAT.tmp-abc.de", 600);
  std::filesystem::create_directory(Here() / "NEXTEVEN.DAT.tmp-dir123");
  std::filesystem::create_symlink("other", Here() / "NEXTEVEN.DAT.tmp-link12");
  std::vector<const char*> kept = {"LASTEVEN.DAT.tmp-fresh1",  "LASTEVEN.DAT.tmp-linked",
                                   "LASTEVEN.DAT.tmp-1234567", "LASTEVEN.DAT.tmp-abc.de",
                                   "NEXTEVEN.DAT.tmp-dir123",  "NEXTEVEN.DAT.tmp-link12"};
  if (::geteuid() == 0) {  // another user's, which only root can make here
    aged("NEXTEVEN.DAT.tmp-nobody", 600);
    ASSERT_EQ(::chown((Here() / "NEXTEVEN.DAT.tmp-nobody").c_str(), 65534, 65534), 0);
    kept.push_back("NEXTEVEN.DAT.tmp-nobody");
  }
  TypeAt(40, {27});
  EXPECT_EQ(Run(), 2);
  EXPECT_FALSE(Exists(Here() / "LASTEVEN.DAT.tmp-Ab3xYz"));
  EXPECT_FALSE(Exists(Here() / "EVENTS.TMP.tmp-000000"));
  for (const char* name : kept)
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(Here() / name))) << name;
}

// A working directory removed under the timer ends the run at its next
// wake-up: the minute's when the watch tells nothing, at once when it tells
// something. Renamed, it keeps working.
TEST_F(DriverTest, ARemovedWorkingDirectoryEndsTheRunAtTheNextWakeUp) {
  testing::ScratchDir logs;
  struct Case {
    const char* what;
    bool renamed;  // else removed
    bool news;     // the watch tells of a change
    int exitCode;
    int64_t slept;
  };
  // The change comes 100 ticks (5 s) after 05:50:00.
  const Case cases[] = {
      {"removed, nothing told", false, false, 1, TicksUntil(0, 60) + 36},
      {"removed, the watch tells", false, true, 1, 100 + 36},
      {"renamed", true, true, 120, TicksUntil(0, 40 * 60) + 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaseDir caseDir(*this);
    WriteStartFiles();
    std::string settings = SETTINGS;
    settings.replace(0, settings.find("F1"),
                     "Logging = Y\nLogDirectory = " + logs.path().string() + "\n");
    WriteBytes(Here() / "ZVTIMER.INI", settings);
    std::filesystem::remove(logs / "ZVTIMER.LOG");
    const std::string moved = Here().path().string() + ".moved";
    clock.Set(2026, 3, 11, 5, 50, 0);
    waits.slept = 0;
    waits.at.clear();
    waits.at.emplace_back(100, [&] {
      if (c.renamed) {
        std::filesystem::rename(Here().path(), moved);
      } else {
        std::filesystem::remove_all(Here().path());
      }
      wallWait.directoryNews = c.news;
    });
    backend.notices.clear();
    EXPECT_EQ(Run(), c.exitCode);
    EXPECT_EQ(waits.slept, c.slept);
    const std::string log = ReadBytes(logs / "ZVTIMER.LOG");
    if (c.renamed) {
      EXPECT_EQ(ReadBytes(moved + "/LASTEVEN.DAT"), EVENT_RECORD);
      std::filesystem::rename(moved, Here().path());
      continue;
    }
    EXPECT_EQ(LastNotice(), " Error: The working directory was removed ");
    EXPECT_EQ(Reasons(), "zvtimer: Error: The working directory was removed\n");
    EXPECT_NE(log.find(" Error: The working directory was removed \r\n"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace zv
