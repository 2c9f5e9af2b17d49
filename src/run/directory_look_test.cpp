/*
 * Runs LookAtWorkDirectory on a scratch directory and compares each finding as FormatDiagnostic
 * prints it, so the expected lines follow the look's order: last-event record, access, timer,
 * abort names, then the zone.
 */
#include "run/directory_look.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// Joins each finding's name to its diagnostic, so a whole look compares as one vector of strings.
std::vector<std::string> Look(const WorkDir& dir) {
  std::vector<std::string> lines;
  for (const NamedFinding& found : LookAtWorkDirectory(dir, SystemFileReader()))
    lines.push_back(FormatDiagnostic(found.name, found.finding));
  return lines;
}

TEST(DirectoryLook, AbortSemaphoresAndTheZoneAreNoted) {
  testing::ScopedTimeZone zone("Europe/Berlin");
  ScratchDir dir;
  std::filesystem::create_directory(dir / "ZVABORT.5");
  std::filesystem::create_symlink("gone", dir / "ZVABORT.6");
  WriteBytes(dir / "ZVABORT.7", "");
  // Its extension starts with no number, so the expected line shows exit code 3 with the illegal
  // remark; coming after ZVABORT.7 by name, it waits for that one.
  WriteBytes(dir / "ZVABORT.x", "");
  // The directory and the dangling link come first by name yet do not count as first: only
  // ZVABORT.7, the first regular file, ends the next wait at once.
  EXPECT_EQ(Look(dir),
            (std::vector<std::string>{
                "ZVABORT.5: note: a directory, which the timer ignores: only a file ends a wait",
                // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
                "ZVABORT.6: note: a symbolic link to nothing, which the timer ignores: only a "
                "file ends a wait",
                "ZVABORT.7: note: ends the next wait at once with exit code 7",
                "ZVABORT.x: note: ends a wait with exit code 3 once the ones before it by name "
                "are gone (its extension starts with no number in 0..255)",
                "TZ: note: local time is taken in \"Europe/Berlin\", which TZ names"}));
}

TEST(DirectoryLook, WhatWouldStopARunIsAnError) {
  testing::ScopedTimeZone zone("UTC");
  ScratchDir dir;
  // A record that is no event time is only a warning: the run would still start.
  WriteBytes(dir / "LASTEVEN.DAT", "yesterday\r\n");
  std::vector<std::string> expected = {
      "LASTEVEN.DAT:1: warning: \"yesterday\" is no event time; read as no record: missed "
      "forced events will not be caught up",
      "TZ: note: local time is taken in \"UTC\", which TZ names"};
  EXPECT_EQ(Look(dir), expected);
  // Permissions do not hold root back.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any directory";
  WriteBytes(dir / "ZVTIMER.LCK", "");
  chmod((dir / "ZVTIMER.LCK").c_str(), 0);
  // An unreadable lock file and a read-only directory give the two access errors, which come after
  // the record's finding and before the zone.
  chmod(dir.path().c_str(), 0555);
  expected.insert(expected.begin() + 1,
                  {".: error: this user may not create files in the directory (Permission "
                   "denied): a run locks it and writes its working files there",
                   "ZVTIMER.LCK: error: cannot be locked by this user: Permission denied"});
  EXPECT_EQ(Look(dir), expected);
  // Write permission back, so the scratch directory's files can be deleted.
  chmod(dir.path().c_str(), 0755);
}

}  // namespace
}  // namespace zv
