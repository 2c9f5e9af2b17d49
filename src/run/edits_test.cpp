/*
 * Tests the edit watch on a scratch directory, then whole timer runs on a fake world whose clock
 * starts at 05:50:00 and waits for a 06:30 event. The first fixture drives EditWatch by hand,
 * calling Start, then Look at chosen nanosecond moments, then TakeAtNs. That checks the one-second
 * quiet rule, the ten-second cap, what counts as a save and the symbolic-link case. The run
 * fixtures queue saves at fake-clock ticks and set the wall wait's directoryNews flag as a watch
 * would. They check what is said, logged and planned, first without --reload and then with it.
 */
#include "run/edits.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/wall_wait.h"
#include "run/commands.h"
#include "run/driver.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Nanoseconds in a second, the unit Look and TakeAtNs use.
constexpr int64_t SECOND = 1000000000;
constexpr char SCHEDULE[] = "******* 06:30 120 N Daily backup\n";

// Gives the file a modification time long past, as a file saved some time
// before the timer started has: a save in the same instant as the look
// would otherwise leave the time as it was.
void Age(const std::string& path) {
  // The same long-past moment for both access and modification time, so the later saves in each
  // case leave times that differ from it.
  const timespec old[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
}

// Opens for appending, so earlier bytes stay and the size grows by the text's length.
void Append(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// Both files written and aged before Start, so the stamps Start keeps are the ones each test's
// saves change.
struct EditWatchTest : ::testing::Test {
  EditWatchTest() {
    WriteBytes(dir / "ZVTIMER.INI", testing::VALID_SETTINGS);
    WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
    Age(dir / "ZVTIMER.INI");
    Age(dir / "ZVTIMER.CFG");
    watch.Start(dir);
  }
  ScratchDir dir;
  EditWatch watch;
};

// Each case is one way an editor or a tool may save. The expected flags name which of the two
// files the taken change reports.
TEST_F(EditWatchTest, EveryKindOfSaveIsTakenOnceTheFilesWereQuietASecond) {
  struct Case {
    const char* what;
    std::function<void(const ScratchDir&)> save;
    bool settings, schedule;
  };
  const Case cases[] = {
      {"a rename into place",
       [](const ScratchDir& d) {
         // Written beside the file, then renamed over it: the name now points to a different file,
         // with the same bytes.
         WriteBytes(d / "ZVTIMER.CFG~", SCHEDULE);
         std::filesystem::rename(d / "ZVTIMER.CFG~", d / "ZVTIMER.CFG");
       },
       false, true},
      {"a rewrite in place, the size kept",
       [](const ScratchDir& d) {
         // Opening with std::ios::in as well keeps the stream from truncating, so "-" overwrites
         // the first byte and the size stays as it was.
         std::ofstream(d / "ZVTIMER.CFG", std::ios::binary | std::ios::in) << "-";
       },
       false, true},
      {"an append", [](const ScratchDir& d) { Append(d / "ZVTIMER.CFG", "; more\n"); }, false,
       true},
      {"a delete", [](const ScratchDir& d) { std::filesystem::remove(d / "ZVTIMER.CFG"); }, false,
       true},
      {"a delete and a create",
       [](const ScratchDir& d) {
         std::filesystem::remove(d / "ZVTIMER.CFG");
         WriteBytes(d / "ZVTIMER.CFG", SCHEDULE);
       },
       false, true},
      {"new times alone (touch, cp -p)",
       [](const ScratchDir& d) {
         // Only the times move, to another long-past moment. The bytes are the same.
         const timespec other[2] = {{1500000000, 0}, {1500000000, 0}};
         utimensat(AT_FDCWD, (d / "ZVTIMER.CFG").c_str(), other, 0);
       },
       false, true},
      {"the settings", [](const ScratchDir& d) { Append(d / "ZVTIMER.INI", "\n"); }, true, false},
      {"both",
       [](const ScratchDir& d) {
         Append(d / "ZVTIMER.INI", "\n");
         Append(d / "ZVTIMER.CFG", "\n");
       },
       true, true},
  };
  // Each case gets a fresh directory and watch, so one case's saves cannot leave a pending change
  // for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir d;
    WriteBytes(d / "ZVTIMER.INI", testing::VALID_SETTINGS);
    WriteBytes(d / "ZVTIMER.CFG", SCHEDULE);
    Age(d / "ZVTIMER.INI");
    Age(d / "ZVTIMER.CFG");
    EditWatch w;
    w.Start(d);
    // Nothing saved yet: the look at 5 s finds the stamps Start kept.
    EXPECT_FALSE(w.Look(d, 5 * SECOND));
    EXPECT_FALSE(w.TakeAtNs());
    c.save(d);
    // The save is first seen at 10 s, so it is held until the files have been quiet one second.
    EXPECT_FALSE(w.Look(d, 10 * SECOND));
    // 10 s first seen plus the one-second quiet gives 11 s.
    EXPECT_EQ(w.TakeAtNs(), 11 * SECOND);
    EXPECT_FALSE(w.Look(d, 11 * SECOND - 1));
    // At exactly 11 s the quiet second is over and the change is taken, reporting 10 s as its
    // first sighting.
    const std::optional<EditsTaken> taken = w.Look(d, 11 * SECOND);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->settings, c.settings);
    EXPECT_EQ(taken->schedule, c.schedule);
    EXPECT_EQ(taken->firstSeenNs, 10 * SECOND);
    // Taken once: the next look finds nothing new.
    EXPECT_FALSE(w.TakeAtNs());
    EXPECT_FALSE(w.Look(d, 20 * SECOND));
  }
}

// Checks the ten-second cap that stops a stream of saves from putting off the take for ever.
TEST_F(EditWatchTest, SavesThatKeepComingAreTakenTenSecondsAfterTheFirst) {
  // A save every half second: never quiet for a second.
  int64_t now = 100 * SECOND;
  for (int i = 0; i < 20; ++i, now += SECOND / 2) {
    Append(dir / "ZVTIMER.CFG", ";\n");
    EXPECT_FALSE(watch.Look(dir, now)) << i;
  }
  // Twenty looks at half-second steps cover 100 s to 109.5 s. The take is due at the first
  // sighting plus ten seconds, 110 s.
  EXPECT_EQ(watch.TakeAtNs(), 110 * SECOND);
  Append(dir / "ZVTIMER.CFG", ";\n");
  // A fresh save at 110 s does not hold the take back, because the cap has been reached.
  const std::optional<EditsTaken> taken = watch.Look(dir, 110 * SECOND);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->firstSeenNs, 100 * SECOND);
  // The saves that come after make a change of their own.
  Append(dir / "ZVTIMER.CFG", ";\n");
  // Seen at 111 s, the new save is due at 112 s, one quiet second later.
  EXPECT_FALSE(watch.Look(dir, 111 * SECOND));
  EXPECT_TRUE(watch.Look(dir, 112 * SECOND));
}

// Covers the timer's own working files, a lower-case name and a temporary name beside the
// schedule. Each is a different name from the two watched, so none counts.
TEST_F(EditWatchTest, OtherFilesWrittenAreNoSave) {
  for (const char* name : {"EVENTS.TMP", "NEXTEVEN.DAT", "LASTEVEN.DAT", "ZVWAIT.SEM",
                           "ZVTIMER.LCK", "ZVTIMER.LOG", "zvtimer.cfg", "ZVTIMER.CFG.tmp-abcdef"})
    WriteBytes(dir / name, "x");
  // A read alone must not count as a save.
  std::ifstream(dir / "ZVTIMER.CFG").get();  // read, as a start or --check reads it
  EXPECT_FALSE(watch.Look(dir, SECOND));
  EXPECT_FALSE(watch.TakeAtNs());
  EXPECT_FALSE(watch.NeedsSteadyLooks());
}

// The schedule becomes a relative symbolic link into etc/. A watch of the working directory would
// not see its target's writes.
TEST_F(EditWatchTest, ASymlinkedFileNeedsSteadyLooks) {
  std::filesystem::create_directory(dir / "etc");
  std::filesystem::rename(dir / "ZVTIMER.CFG", dir / "etc/ZVTIMER.CFG");
  std::filesystem::create_symlink("etc/ZVTIMER.CFG", dir / "ZVTIMER.CFG");
  // Start is called again so that the watch looks at the files as they are now, with the link.
  watch.Start(dir);
  EXPECT_TRUE(watch.NeedsSteadyLooks());
  // Its target's saves are the file's.
  Append(dir / "etc/ZVTIMER.CFG", ";\n");
  // The append to the target is seen through the link at 1 s and taken after the quiet second, at
  // 2 s.
  EXPECT_FALSE(watch.Look(dir, SECOND));
  EXPECT_TRUE(watch.Look(dir, 2 * SECOND));
}

// A run that waits for 06:30 on a wait that watches the directory, and a
// save of the schedule at 06:00 that adds an event at 06:10.
struct EditsWhileWaiting : testing::FakeWorld {
  // The run's settings log into the scratch directory, so Log() can read ZVTIMER.LOG back.
  EditsWhileWaiting() {
    // The wait ends for a key only once the fake backend has typed input.
    waits.keyArrived = [this] { return !backend.typed.empty(); };
    WriteBytes(dir / "ZVTIMER.INI", std::string("Logging = Y\nLogDirectory = ") +
                                        dir.path().string() +
                                        "\nF1 = 150\nF2 = 0\nF3 = 0\nF4 = 0\nF5 = 0\nF6 = 0\n"
                                        "F7 = 0\nF8 = 0\nF9 = 0\nF10 = 250\n");
    WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
    Age(dir / "ZVTIMER.INI");
    Age(dir / "ZVTIMER.CFG");
  }
  // The ticks after which the fake clock, from 05:50:00, shows `seconds`
  // more.
  static int64_t TicksFor(int64_t seconds) { return (seconds * 1675 + 91) / 92; }
  // `save` done after `seconds`, the watch told when `told`.
  void SaveAt(int64_t seconds, const std::function<void()>& save, bool told = true) {
    // The action runs once the fake waits reach that tick. The (seconds * 1675 + 91) / 92 form
    // divides by 92 rounding up. For example, TicksFor(610) = 1021841 / 92 = 11106.
    waits.at.emplace_back(TicksFor(seconds), [this, save, told] {
      save();
      // Stands for the directory watch waking the wait. When told is false, only the once-a-second
      // look can find the save.
      if (told) wallWait.directoryNews = true;
    });
  }
  int Run() {
    outcome = RunTimer(RunEnv{clock, waits, console, dir, wallWait});
    return outcome.exitCode;
  }
  std::string Log() const { return ReadBytes(dir / "ZVTIMER.LOG"); }
  Outcome outcome;
  // The 06:10 event put ahead of the 06:30 one, so a run that reloads has an earlier event to wait
  // for.
  const std::string added = "******* 06:10 130 N Added\n" + std::string(SCHEDULE);
  const std::string event = "2026-03-11 Wed 06:30  exit 120          Daily backup";
};

// 610 s after 05:50:00 is 06:00:10. The take comes a second later, at 06:00:11.
TEST_F(EditsWhileWaiting, WithoutReloadASaveIsSaidOnceAndThePlannedEventFires) {
  SaveAt(610, [this] { WriteBytes(dir / "ZVTIMER.CFG", added); });
  // Without --reload the plan stays as it was, so the run ends with the 06:30 event's code, 120,
  // and not the added event's 130.
  EXPECT_EQ(Run(), 120);
  EXPECT_EQ(ReadBytes(dir / "LASTEVEN.DAT"), "1773225000 120 N Daily backup\r\n");
  EXPECT_EQ(backend.notices, (std::vector<std::string>{
                                 " ZVTIMER.CFG changed: it applies at the next start ",
                                 " ** Event abort ** ",
                             }));
  // Said a second after the save, and logged then.
  EXPECT_NE(Log().find("\r\n06:00:11 ZVTIMER.CFG changed: it applies at the next start \r\n"),
            std::string::npos)
      << Log();
  // One wake-up for the save, one to take it; the rest are the minutes'.
  EXPECT_EQ(wallWait.wakes.size(), 40u + 2u);
}

// The notices go to stderr as full lines. A delete then a create within the quiet second make one
// change, said once.
TEST_F(EditsWhileWaiting, WithoutAWindowStderrSaysItOnceForADeleteAndACreate) {
  backend.window = false;
  SaveAt(610, [this] { std::filesystem::remove(dir / "ZVTIMER.CFG"); });
  // Half a second on, within the quiet second.
  waits.at.emplace_back(TicksFor(610) + 9, [this] {
    // The create half a second after the delete falls inside the same quiet second, so one change
    // covers both.
    WriteBytes(dir / "ZVTIMER.CFG", added);
    wallWait.directoryNews = true;
  });
  // 06:10:10: the settings rewritten with other contents than the fixture's, so the settings file
  // alone has changed.
  SaveAt(1210, [this] { WriteBytes(dir / "ZVTIMER.INI", testing::VALID_SETTINGS); });
  // 06:20:10: both files appended together, said in one line naming both.
  SaveAt(1810, [this] {
    Append(dir / "ZVTIMER.INI", "\n");
    Append(dir / "ZVTIMER.CFG", "\n");
  });
  EXPECT_EQ(Run(), 120);
  EXPECT_EQ(backend.notices,
            (std::vector<std::string>{
                "waiting for " + event + "  (in 40m)",
                "ZVTIMER.CFG changed; it applies at the next start",
                "ZVTIMER.INI changed; it applies at the next start",
                "ZVTIMER.INI and ZVTIMER.CFG changed; they apply at the next start",
                "event due: " + event,
                " ** Event abort ** ",
            }));
}

// The row's text is read at 700 s, 06:01:40, well after the 06:00:11 take.
TEST_F(EditsWhileWaiting, BothFilesSavedTogetherAreSaidInOneRowThatFits) {
  SaveAt(610, [this] {
    Append(dir / "ZVTIMER.INI", "\n");
    Append(dir / "ZVTIMER.CFG", "\n");
  });
  std::string row;
  waits.at.emplace_back(TicksFor(700), [&] { row = RowText(16, 10, 71); });
  EXPECT_EQ(Run(), 120);
  // The screen row names no files, so the message fits, while the log line names both.
  EXPECT_NE(row.find(" Both files changed: they apply at the next start "), std::string::npos)
      << row;
  EXPECT_NE(
      Log().find("06:00:11 ZVTIMER.INI and ZVTIMER.CFG changed: they apply at the next start \r\n"),
      std::string::npos);
}

// Each case leaves the directory watch unable to tell of the save. The save is queued with
// told=false, so only the steady look can find it.
TEST_F(EditsWhileWaiting, WhereNoWatchTellsASaveIsSeenByTheOnceASecondLook) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
  } cases[] = {
      {"a directory not watched", [this] { wallWait.watching = false; }},
      {"a symlinked schedule, saved elsewhere",
       [this] {
         std::filesystem::create_directory(dir / "etc");
         std::filesystem::rename(dir / "ZVTIMER.CFG", dir / "etc/ZVTIMER.CFG");
         std::filesystem::create_symlink("etc/ZVTIMER.CFG", dir / "ZVTIMER.CFG");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset before each case: the previous case's setUp may have turned watching off.
    wallWait.watching = true;
    c.setUp();
    waits.at.clear();
    waits.slept = 0;
    backend.notices.clear();
    // The clock, the queued actions and the notices are set back to the start of the run, so the
    // second case runs from 05:50 as the first did.
    clock.Set(2026, 3, 11, 5, 50, 0);
    SaveAt(
        610, [this] { Append(dir / "ZVTIMER.CFG", ";\n"); }, /*told=*/false);
    bool said = false;
    // 614 s is 06:00:14, four seconds after the unannounced save.
    waits.at.emplace_back(TicksFor(614), [&] { said = !backend.notices.empty(); });
    EXPECT_EQ(Run(), 120);
    EXPECT_TRUE(said) << "not said within four seconds";
    EXPECT_EQ(backend.notices.front(), " ZVTIMER.CFG changed: it applies at the next start ");
    // The fired event's record is removed, so the next case's run starts without a last event.
    std::filesystem::remove(dir / "LASTEVEN.DAT");
  }
}

// The message row's empty cells.
std::string Shade(size_t cells) {
  std::string shade;
  for (size_t i = 0; i < cells; ++i) shade += "\u2591";
  return shade;
}

// With --reload, the same run plans anew.
struct ReloadWhileWaiting : EditsWhileWaiting {
  // The same environment as EditsWhileWaiting::Run, plus reload and a fake service manager, so
  // that READY/STATUS messages can be checked.
  int Run() {
    RunEnv env{clock, waits, console, dir, wallWait};
    env.reload = true;
    env.serviceManager = &serviceManager;
    outcome = RunTimer(env);
    return outcome.exitCode;
  }
  testing::FakeServiceManager serviceManager;
  // The time "6:30" lacks a leading zero, which the finding reports at column 9.
  const std::string broken = "******* 6:30 120 N Daily backup\n";
  const std::string finding = "ZVTIMER.CFG:1:9: error: time \"6:30\" is not HH:MM";
  const std::string addedEvent = "2026-03-11 Wed 06:10  exit 130          Added";
};

// At 06:00:11 the reread leaves 9m 49s to 06:10. The status taken at 06:00:20 shows 9m 40s.
TEST_F(ReloadWhileWaiting, AnEventAddedFiresAtItsTimeAndStatusNamesIt) {
  backend.window = false;
  SaveAt(610, [this] { WriteBytes(dir / "ZVTIMER.CFG", added); });
  std::string status;
  waits.at.emplace_back(TicksFor(620), [&] { status = RunStatusCommand(dir, clock).out; });
  // The added 06:10 event fires first and ends the run with its code, 130.
  EXPECT_EQ(Run(), 130);
  EXPECT_EQ(ReadBytes(dir / "LASTEVEN.DAT"), "1773223800 130 N Added\r\n");
  EXPECT_EQ(backend.notices,
            (std::vector<std::string>{
                "waiting for " + event + "  (in 40m)",
                "ZVTIMER.CFG read again; waiting for " + addedEvent + "  (in 9m 49s)",
                "event due: " + addedEvent,
                " ** Event abort ** ",
            }));
  EXPECT_NE(status.find("\nwaiting for " + addedEvent + "  (in 9m 40s)\n"), std::string::npos)
      << status;
  // The reread plan is the running one, so status reports no file changed since the start.
  EXPECT_EQ(status.find("changed since"), std::string::npos) << status;
  EXPECT_NE(Log().find("\r\n06:00:11 ** ZVTIMER.CFG read again ** \r\n"), std::string::npos)
      << Log();
  // No wake-up but the save's, the take's, the minutes' and the event's.
  EXPECT_EQ(wallWait.wakes.size(), 20u + 2u);
  // The service manager's status follows the new plan.
  EXPECT_EQ(serviceManager.notices,
            (std::vector<std::string>{
                "READY=1\nSTATUS=Waiting for Daily backup at Wed 06:30 (exit 120)\n",
                "READY=1\nSTATUS=Waiting for Added at Wed 06:10 (exit 130)\n",
                "STATUS=** Event abort (errorlevel 130) **\n"}));
}

// A save with errors is reported and the old plan's files stay. The fixed save at 910 s (06:05:10)
// is read again at 06:05:11, 4m 49s before 06:10.
TEST_F(ReloadWhileWaiting, ABrokenSaveKeepsThePlanUntilAFixedOneReplans) {
  backend.window = false;
  SaveAt(610, [this] { WriteBytes(dir / "ZVTIMER.CFG", broken); });
  std::string listKept, planKept;
  // Read at 06:00:20, after the broken save was taken, to show the 06:30 plan still in the files.
  waits.at.emplace_back(TicksFor(620), [&] {
    listKept = ReadBytes(dir / "EVENTS.TMP");
    planKept = ReadBytes(dir / "NEXTEVEN.DAT");
  });
  SaveAt(910, [this] { WriteBytes(dir / "ZVTIMER.CFG", added); });
  EXPECT_EQ(Run(), 130);
  EXPECT_NE(listKept.find(" 120 N Daily backup\r\n"), std::string::npos);
  EXPECT_EQ(planKept, "1773225000 120 N Daily backup\r\n");
  EXPECT_EQ(backend.notices,
            (std::vector<std::string>{
                "waiting for " + event + "  (in 40m)",
                "ZVTIMER.CFG changed and has errors; see zvtimer --check",
                finding,
                "ZVTIMER.CFG read again; waiting for " + addedEvent + "  (in 4m 49s)",
                "event due: " + addedEvent,
                " ** Event abort ** ",
            }));
  EXPECT_NE(Log().find("06:00:11 ZVTIMER.CFG changed and has errors; see zvtimer --check \r\n"),
            std::string::npos);
  // The fixed save cleared the errors, so no reason lines are left for the run's end.
  EXPECT_TRUE(outcome.reasonLines.empty());
}

// Under a window the row shows the error, and the reasons are kept in the outcome to be printed
// after the window closes.
TEST_F(ReloadWhileWaiting, UnderAWindowTheRowSaysItAndTheReasonOutlivesTheWindow) {
  SaveAt(610, [this] { WriteBytes(dir / "ZVTIMER.CFG", broken); });
  std::string row;
  waits.at.emplace_back(TicksFor(620), [&] { row = RowText(16, 14, 66); });
  EXPECT_EQ(Run(), 120);  // the plan kept
  // The row is 53 cells: the 50-character message, then 3 shade cells.
  EXPECT_EQ(row, " ZVTIMER.CFG changed, has errors: zvtimer --check " + Shade(3));
  EXPECT_EQ(outcome.reasonLines,
            (std::vector<std::string>{
                "zvtimer: ZVTIMER.CFG changed and has errors; see zvtimer --check\n",
                finding + "\n",
            }));

  // A good plan empties the row and forgets the errors.
  waits.at.clear();
  // The second run starts from the same fake clock and files as the first.
  waits.slept = 0;
  clock.Set(2026, 3, 11, 5, 50, 0);
  // Without this, the first run's fired event would be the last event at the second start.
  std::filesystem::remove(dir / "LASTEVEN.DAT");
  WriteBytes(dir / "ZVTIMER.CFG", SCHEDULE);
  SaveAt(610, [this] { WriteBytes(dir / "ZVTIMER.CFG", broken); });
  SaveAt(910, [this] { WriteBytes(dir / "ZVTIMER.CFG", added); });
  waits.at.emplace_back(TicksFor(920), [&] { row = RowText(16, 14, 66); });
  EXPECT_EQ(Run(), 130);
  // All 53 cells are shade once the fixed save is taken.
  EXPECT_EQ(row, Shade(53));
  EXPECT_TRUE(outcome.reasonLines.empty());
}

// A reload does not fire at once a forced event whose time has already passed.
TEST_F(ReloadWhileWaiting, AForcedEventSavedIntoThePastIsNotTakenAtOnce) {
  backend.window = false;
  // Yesterday's 06:30 was the last event: a start now would catch up a
  // forced 05:00 at once.
  WriteBytes(dir / "LASTEVEN.DAT", "1773138600 120 N Daily backup\r\n");
  // Adds a forced 05:00 event that is already past at 06:00:10.
  SaveAt(610, [this] {
    WriteBytes(dir / "ZVTIMER.CFG", "******* 05:00 110 Y Forced\n" + std::string(SCHEDULE));
  });
  std::string listed;
  waits.at.emplace_back(TicksFor(620), [&] { listed = RunListCommand(dir, clock, 1).out; });
  EXPECT_EQ(Run(), 120);
  ASSERT_GE(backend.notices.size(), 2u);
  // After the reread the run still waits for 06:30: 29m 49s from 06:00:11.
  EXPECT_EQ(backend.notices[1], "ZVTIMER.CFG read again; waiting for " + event + "  (in 29m 49s)");
  // The next start takes it, as it takes any forced event missed.
  EXPECT_EQ(listed,
            "2026-03-11 Wed 05:00  exit 110  forced  Forced  (due at once: missed while no timer "
            "ran)\n");
}

// The save at 06:29:59 would be taken at 06:30:00, the moment the 06:30 event is due. The event
// fires first and no reread is said.
TEST_F(ReloadWhileWaiting, ASaveWhoseQuietSecondSpansThePlannedEventLetsItFire) {
  backend.window = false;
  SaveAt(2399, [this] { WriteBytes(dir / "ZVTIMER.CFG", added); });  // 06:29:59
  EXPECT_EQ(Run(), 120);
  // The 06:30 event fired, not the added 06:10 one.
  EXPECT_EQ(ReadBytes(dir / "LASTEVEN.DAT"), "1773225000 120 N Daily backup\r\n");
  EXPECT_EQ(backend.notices,
            (std::vector<std::string>{"waiting for " + event + "  (in 40m)", "event due: " + event,
                                      " ** Event abort ** "}));
}

TEST_F(ReloadWhileWaiting, FunctionKeysApplyAtOnceTheLogAtTheNextStart) {
  // Turns logging off and gives F1 the code 160.
  SaveAt(610, [this] {
    WriteBytes(dir / "ZVTIMER.INI",
               "Logging = N\nLogDirectory = none\nF1 = 160\nF2 = 0\nF3 = 0\nF4 = 0\nF5 = 0\n"
               "F6 = 0\nF7 = 0\nF8 = 0\nF9 = 0\nF10 = 250\n");
  });
  std::string row;
  waits.at.emplace_back(TicksFor(620), [&] {
    row = RowText(16, 14, 66);
    // F1 is pressed after the settings were read again, so the run ends with the new code.
    backend.TypeExtended(0x3B);  // F1
  });
  // 160, not the first settings' 150: the function keys took the new values.
  EXPECT_EQ(Run(), 160);
  // Logging and LogDirectory are not reread mid-run, and the row says so.
  EXPECT_EQ(row, " Logging and LogDirectory apply at the next start " + Shade(3));
  // The log open since the start takes the run to its end.
  EXPECT_NE(Log().find(" ** ZVTIMER.INI read again ** \r\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find(" ** Function key abort <F1> ** \r\n"), std::string::npos) << Log();
}

}  // namespace
}  // namespace zv
