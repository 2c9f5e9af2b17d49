/*
 * Tests StartUpFiles in each of its modes against real files in the fake world's directory. A
 * preview takes three steps and writes nothing, a look takes only the last-event step, and a run
 * takes all five and writes EVENTS.TMP and NEXTEVEN.DAT. Table-driven cases check that each step's
 * refusal carries the run's message and, where a file failed, its path and the system's reason.
 * Further cases cover injected read errors and a lock refusal that comes only after the log is
 * open.
 */
#include "run/start_up.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::WriteBytes;

// One event whose time is two-digit HH:MM, unlike the "6:30" used for a refused schedule.
constexpr const char* SCHEDULE = "******* 06:30 120 N Daily backup\n";

class StartUpFilesTest : public testing::FakeWorld {
 protected:
  // Every test starts from valid settings and this schedule; WriteGoodFiles is also called between
  // cases to undo a case's damage.
  void SetUp() override { WriteGoodFiles(); }
  void WriteGoodFiles() const {
    WriteBytes(dir / "ZVTIMER.INI", testing::VALID_SETTINGS);
    WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  }
  // Takes every step; the refusal, and the steps taken up to it.
  static std::optional<StartRefusal> TakeAll(StartUpFiles& files, int* taken = nullptr) {
    int steps = 0;
    std::optional<StartRefusal> refusal;
    // The loop stops at the first refusal even for a look, which would go on; `steps` counts the
    // refusing call too.
    while (!files.Done() && !refusal) {
      refusal = files.TakeNext();
      ++steps;
    }
    if (taken) *taken = steps;
    return refusal;
  }
  // ForRun keeps a pointer to this log, so the log must outlive the StartUpFiles built from it.
  RunLog log{clock};
};

TEST_F(StartUpFilesTest, ARunWritesItsWorkingFilesAPreviewAndALookNothing) {
  // Written with CRLF; lastRecord gives it back ending in a bare LF.
  WriteBytes(dir / "LASTEVEN.DAT", "1773133200 130 Y Clean-up\r\n");
  StartUpFiles preview = StartUpFiles::ForList(dir, SystemFileReader());
  int taken = 0;
  EXPECT_EQ(TakeAll(preview, &taken), std::nullopt);
  EXPECT_EQ(taken, 3);  // neither the log nor the lock
  EXPECT_FALSE(Exists(dir / "EVENTS.TMP"));
  EXPECT_FALSE(Exists(dir / "NEXTEVEN.DAT"));
  EXPECT_EQ(preview.schedule().size(), 1u);
  EXPECT_EQ(preview.lastRecord(), "1773133200 130 Y Clean-up\n");
  EXPECT_EQ(preview.settings().F[0], 150);

  // The check reads the settings and the schedule itself: its look takes
  // the record alone, whatever they hold.
  std::filesystem::remove(dir / "ZVTIMER.INI");
  StartUpFiles look = StartUpFiles::ForCheck(dir, SystemFileReader());
  // A look's only step is LastEvent, so the missing ZVTIMER.INI is never read.
  EXPECT_EQ(look.NextStep(), StartStep::LastEvent);
  EXPECT_EQ(TakeAll(look, &taken), std::nullopt);
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(look.lastRecord(), "1773133200 130 Y Clean-up\n");
  EXPECT_FALSE(Exists(dir / "EVENTS.TMP"));
  WriteGoodFiles();

  StartUpFiles run =
      StartUpFiles::ForRun(dir, SystemFileReader(), clock, log, LockResult::Locked, {});
  EXPECT_EQ(TakeAll(run, &taken), std::nullopt);
  // All five steps pass, the lock being given as already Locked.
  EXPECT_EQ(taken, 5);
  EXPECT_TRUE(Exists(dir / "EVENTS.TMP"));
  EXPECT_TRUE(Exists(dir / "NEXTEVEN.DAT"));
  EXPECT_EQ(run.settings().F[9], 250);
}

// Every refusal of the files, in the start-up's order, with the run's
// message and the file that failed; a run and a preview alike, but for the
// log, which a preview never opens.
TEST_F(StartUpFilesTest, EachStepRefusesWithTheRunsMessageAndTheFileThatFailed) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    const char* message;
    const char* causePath;  // "" for none
    const char* reason;
    bool previewed = true;  // false: a preview goes past it
  };
  const Case cases[] = {
      {"no settings", [this] { std::filesystem::remove(dir / "ZVTIMER.INI"); },
       " Error: Could not open ZVTIMER.INI ", "ZVTIMER.INI", std::strerror(ENOENT)},
      {"settings refused", [this] { WriteBytes(dir / "ZVTIMER.INI", "Logging = N\n"); },
       " Error in ZVTIMER.INI (required value missing) ", "", ""},
      {"log directory missing",
       [this] {
         // Turns logging on in the first line and points the log at a directory "missing" that
         // does not exist, so opening the log fails with ENOENT; a preview never takes the log
         // step, hence `previewed` is false.
         std::string settings = testing::VALID_SETTINGS;
         settings.replace(0, settings.find('\n'), "Logging = Y");
         settings.replace(settings.find("none"), 4, "missing");
         WriteBytes(dir / "ZVTIMER.INI", settings);
       },
       " Error: Unable to open ZVTIMER.LOG (log file) ", "missing/ZVTIMER.LOG",
       std::strerror(ENOENT), false},
      {"no schedule", [this] { std::filesystem::remove(dir / "ZVTIMER.CFG"); },
       " Error: Failed to open ZVTIMER.CFG or EVENTS.TMP ", "ZVTIMER.CFG", std::strerror(ENOENT)},
      {"schedule refused", [this] { WriteBytes(dir / "ZVTIMER.CFG", "******* 6:30 120 N late\n"); },
       " Error: Error or no event found in ZVTIMER.CFG ", "", ""},
      {"record unreadable", [this] { std::filesystem::create_directory(dir / "LASTEVEN.DAT"); },
       " Error: LASTEVEN.DAT is not a readable file ", "LASTEVEN.DAT", std::strerror(EISDIR)},
  };
  for (const Case& c : cases) {
    for (bool preview : {true, false}) {
      if (preview && !c.previewed) continue;
      SCOPED_TRACE(std::string(c.what) + (preview ? ", preview" : ", run"));
      WriteGoodFiles();
      // Removes any record left by an earlier case, including the directory the last case creates.
      std::filesystem::remove(dir / "LASTEVEN.DAT");
      c.setUp();
      // A fresh log for each case, so a log opened by an earlier case does not carry over.
      RunLog runLog(clock);
      StartUpFiles files = preview ? StartUpFiles::ForList(dir, SystemFileReader())
                                   : StartUpFiles::ForRun(dir, SystemFileReader(), clock, runLog,
                                                          LockResult::Locked, {});
      std::optional<StartRefusal> refusal = TakeAll(files);
      ASSERT_TRUE(refusal);
      EXPECT_TRUE(files.Done());
      EXPECT_EQ(refusal->message, c.message);
      // Refused by the file's rules, not by a failure.
      EXPECT_EQ(refusal->ByRules(), !*c.causePath);
      if (*c.causePath) {
        ASSERT_TRUE(refusal->cause);
        // The log's path is a full one.
        const std::string path = refusal->cause->path;
        // Only the end of the path is compared, because the log's path is a full one.
        EXPECT_EQ(path.substr(path.size() - std::strlen(c.causePath)), c.causePath);
        EXPECT_EQ(refusal->cause->reason, c.reason);
      } else {
        EXPECT_EQ(refusal->cause, std::nullopt);
      }
    }
  }
}

TEST_F(StartUpFilesTest, AReadErrorIsRefusedWithTheFilesMessageAndTheReason) {
  // The schedule's event lies behind 64 KiB of comments, so that a read
  // taken for the end of the file would leave none.
  WriteBytes(dir / "ZVTIMER.CFG", std::string(70 * 1024, ';') + "\n" + SCHEDULE);
  WriteBytes(dir / "LASTEVEN.DAT", "1773133200 130 Y Clean-up\r\n");
  const struct {
    const char* file;
    size_t after;
    const char* message;
  } cases[] = {
      {"ZVTIMER.INI", 10, " Error: Could not open ZVTIMER.INI "},
      {"ZVTIMER.CFG", 64 * 1024, " Error: Failed to open ZVTIMER.CFG or EVENTS.TMP "},
      {"LASTEVEN.DAT", 0, " Error: LASTEVEN.DAT is not a readable file "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Reads of the named file fail with EIO once the fault applies; the refusal then names the
    // file exactly as given and that reason.
    const testing::ReadFault fault(c.file, c.after);
    // A preview, so neither the log nor the lock is involved.
    StartUpFiles files = StartUpFiles::ForList(dir, fault);
    std::optional<StartRefusal> refusal = TakeAll(files);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, c.message);
    ASSERT_TRUE(refusal->cause);
    EXPECT_EQ(refusal->cause->path, c.file);
    EXPECT_EQ(refusal->cause->reason, std::strerror(EIO));
  }
}

TEST_F(StartUpFilesTest, ALockOfAnotherTimerIsRefusedOnceTheLogIsOpen) {
  std::filesystem::create_directory(dir / "logs");
  std::string settings = testing::VALID_SETTINGS;
  settings.replace(0, settings.find('\n'), "Logging = Y");
  settings.replace(settings.find("none"), 4, (dir.path() / "logs").string());
  WriteBytes(dir / "ZVTIMER.INI", settings);
  // Only the Failed case reports this failure as the cause; a held lock is refused without a
  // cause.
  const FileFailure lockFailure{"ZVTIMER.LCK", std::strerror(EACCES)};
  struct {
    LockResult lock;
    const char* message;
    bool cause;
  } cases[] = {
      {LockResult::Held, " Error: Another timer is waiting in this directory ", false},
      {LockResult::Failed, " Error: Unable to lock ZVTIMER.LCK ", true},
  };
  for (const auto& c : cases) {
    RunLog runLog(clock);
    StartUpFiles files =
        StartUpFiles::ForRun(dir, SystemFileReader(), clock, runLog, c.lock, lockFailure);
    int taken = 0;
    std::optional<StartRefusal> refusal = TakeAll(files, &taken);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, c.message);
    EXPECT_EQ(refusal->cause.has_value(), c.cause);
    EXPECT_FALSE(refusal->ByRules());
    // The lock step refuses after the log step, so the log is already open and the schedule is
    // never expanded.
    EXPECT_EQ(taken, 3);  // settings, log, lock
    EXPECT_TRUE(runLog.IsOpen());
    EXPECT_FALSE(Exists(dir / "EVENTS.TMP"));
  }
}

}  // namespace
}  // namespace zv
