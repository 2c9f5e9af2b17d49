/*
 * Tests the Linux inotify watch: which statfs file system types count as seeing every change, that
 * only new names beginning with a prefix in any case are news, that saves of the listed files are
 * news while other writes and reads are not, and what happens when the watched directory is
 * deleted or renamed. Each watch test skips on a share, where no watch is set up. Readiness is
 * checked with a zero-timeout poll before and after Collect, showing that one change wakes the
 * watch and that Collect drains it.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/vfs.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/directory_watch.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// A timeout of 0 makes poll return at once; a negative descriptor, which Object gives when not
// watching, is ignored by poll and so reads as not ready.
bool Ready(const DirectoryWatch& watch) {
  pollfd p{watch.Object(), POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(WatchSeesEveryChange, LocalFileSystemsYesSharesAndUserSpaceOnesNo) {
  struct Case {
    int64_t type;
    bool sees;
  } cases[] = {
      {0xEF53, true},       // ext2/3/4
      {0x01021994, true},   // tmpfs
      {0x9123683E, true},   // btrfs
      {0x58465342, true},   // XFS
      {0x794C7630, true},   // overlayfs (containers)
      {0x6969, false},      // NFS
      {0xFF534D42, false},  // CIFS
      {0xFE534D42, false},  // SMB2
      {0x517B, false},      // SMB
      {0x65735546, false},  // FUSE: sshfs, bindfs
      {0x01021997, false},  // 9p
      {0x00C36400, false},  // Ceph
      // A signed f_type gives the CIFS number sign-extended.
      {static_cast<int64_t>(static_cast<int32_t>(0xFF534D42u)), false},
  };
  // The last case is -0xACB2BE as an int64; masking to the low 32 bits turns it back into
  // 0xFF534D42, so it too must give false.
  for (const Case& c : cases) EXPECT_EQ(WatchSeesEveryChange(c.type), c.sees) << std::hex << c.type;
}

TEST(DirectoryWatch, TellsOfNewNamesWithAPrefixInAnyCaseAndOfNothingElse) {
  ScratchDir dir;
  struct statfs fs {};
  ASSERT_EQ(statfs(dir.path().c_str(), &fs), 0);
  // The same test the constructor makes with fstatfs; on a share the watch would be
  // SharedFileSystem and the assertion below would fail.
  if (!WatchSeesEveryChange(fs.f_type)) GTEST_SKIP() << "the scratch directory is on a share";
  WriteBytes(dir / "ZVABORT.OLD", "");  // there before the watch: not news
  DirectoryWatch watch(dir, {"ZVABORT", "ZVTIMER.LCK"});
  ASSERT_TRUE(watch.Watching());
  WriteBytes(dir / "OTHER.TXT", "");
  // One character short of a prefix, so Matches rejects them on length alone.
  WriteBytes(dir / "ZVABOR", "");
  WriteBytes(dir / "ZVTIMER.LC", "");
  // With no files the mask has no IN_DELETE, so this removal queues nothing.
  std::filesystem::remove(dir / "ZVABORT.OLD");
  DirectoryWatch::News news = watch.Collect();
  EXPECT_FALSE(news.named);
  EXPECT_FALSE(news.overflow);
  EXPECT_FALSE(news.gone);
  EXPECT_FALSE(Ready(watch));

  // Each step makes one matching name a different way: plain create, rename in, mkdir, a
  // mixed-case symlink, and a name equal to a whole prefix.
  for (const auto& make : std::initializer_list<std::function<void()>>{
           [&dir] { WriteBytes(dir / "zvabort.7", ""); },
           [&dir] { std::filesystem::rename(dir / "OTHER.TXT", dir / "ZVABORT.5"); },
           [&dir] { std::filesystem::create_directory(dir / "ZVABORT.DIR"); },
           [&dir] { std::filesystem::create_symlink("nowhere", dir / "ZvAbort"); },
           [&dir] { WriteBytes(dir / "ZVTIMER.LCK", ""); },
       }) {
    make();
    EXPECT_TRUE(Ready(watch));
    news = watch.Collect();
    EXPECT_TRUE(news.named);
    // Collect reads until the non-blocking read fails, leaving nothing queued.
    EXPECT_FALSE(Ready(watch));
  }
}

TEST(DirectoryWatch, TellsOfEverySaveOfTheFilesAndOfNoOtherFilesWrites) {
  ScratchDir dir;
  // A throwaway watch with no prefixes tells whether the directory is on a share.
  if (DirectoryWatch(dir, {}).state() == DirectoryWatch::State::SharedFileSystem)
    GTEST_SKIP() << "on a share";
  WriteBytes(dir / "ZVTIMER.CFG", "old\n");
  WriteBytes(dir / "ZVTIMER.INI", "old\n");
  DirectoryWatch watch(dir, {"ZVABORT"}, {"ZVTIMER.CFG", "ZVTIMER.INI"});
  ASSERT_TRUE(watch.Watching());
  WriteBytes(dir / "EVENTS.TMP", "x");
  std::filesystem::rename(dir / "EVENTS.TMP", dir / "NEXTEVEN.DAT");
  // IsWatchedFile compares exactly, so this lower-case name and the temporary file's writes and
  // rename are all passed over.
  WriteBytes(dir / "zvtimer.cfg", "x");  // not the name the timer reads
  // Opening to read ends in a close without a write, which SAVES does not include.
  std::ifstream(dir / "ZVTIMER.CFG").get();
  DirectoryWatch::News news = watch.Collect();
  EXPECT_FALSE(news.saved);
  EXPECT_FALSE(news.named);

  for (const auto& save : std::initializer_list<std::function<void()>>{
           [&dir] { WriteBytes(dir / "ZVTIMER.CFG", "rewritten\n"); },
           [&dir] { std::ofstream(dir / "ZVTIMER.INI", std::ios::app) << "appended\n"; },
           [&dir] {
             // The temporary file's own close-after-write is passed over; the rename's IN_MOVED_TO
             // names ZVTIMER.CFG.
             WriteBytes(dir / "new", "renamed into place\n");
             std::filesystem::rename(dir / "new", dir / "ZVTIMER.CFG");
           },
           [&dir] { std::filesystem::rename(dir / "ZVTIMER.CFG", dir / "ZVTIMER.CFG~"); },
           [&dir] { std::filesystem::remove(dir / "ZVTIMER.INI"); },
       }) {
    save();
    EXPECT_TRUE(Ready(watch));
    news = watch.Collect();
    EXPECT_TRUE(news.saved);
    EXPECT_FALSE(news.named);
  }
  // Without files to watch, a write is no news.
  DirectoryWatch names(dir, {"ZVABORT"});
  // This watch's mask has no close-after-write and the name lacks the ZVABORT prefix, so nothing
  // is queued.
  WriteBytes(dir / "ZVTIMER.CFG~", "x");
  EXPECT_FALSE(Ready(names));
}

TEST(DirectoryWatch, TheDirectoryGoingAwayEndsTheWatch) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "sub");
  DirectoryWatch watch(testing::OpenWorkDir(dir / "sub"), {"ZVABORT"});
  if (watch.state() == DirectoryWatch::State::SharedFileSystem) GTEST_SKIP() << "on a share";
  ASSERT_TRUE(watch.Watching());
  // Removal brings IN_DELETE_SELF and then IN_IGNORED, either of which sets gone.
  std::filesystem::remove(dir / "sub");
  EXPECT_TRUE(Ready(watch));
  EXPECT_TRUE(watch.Collect().gone);
  EXPECT_EQ(watch.state(), DirectoryWatch::State::Gone);
  EXPECT_EQ(watch.Object(), NO_WAIT_OBJECT);
  // Once Gone, Collect returns an empty News at once.
  EXPECT_FALSE(watch.Collect().gone);
}

TEST(DirectoryWatch, ADirectoryRenamedIsStillTheOneWatched) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "sub");
  DirectoryWatch watch(testing::OpenWorkDir(dir / "sub"), {"ZVABORT"});
  if (watch.state() == DirectoryWatch::State::SharedFileSystem) GTEST_SKIP() << "on a share";
  ASSERT_TRUE(watch.Watching());
  // The watch was added through the descriptor's /proc name, so it follows the moved directory.
  std::filesystem::rename(dir / "sub", dir / "moved");
  std::filesystem::create_directory(dir / "sub");
  // A new directory under the old name is a different one, unseen by the watch.
  WriteBytes(dir / "sub/ZVABORT.1", "");  // a new directory of the old name: not news
  EXPECT_FALSE(watch.Collect().named);
  WriteBytes(dir / "moved/ZVABORT.2", "");
  EXPECT_TRUE(Ready(watch));
  EXPECT_TRUE(watch.Collect().named);
}

}  // namespace
}  // namespace zv
