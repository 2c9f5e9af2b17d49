#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "dos/dos_files.h"
#include "platform/files.h"
#include "platform/work_dir.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

TEST(WorkDir, OnlyADirectoryOpensAndAFailureNamesItAsGiven) {
  ScratchDir dir;
  WriteBytes(dir / "FILE", "");
  struct Case {
    const char* path;
    int err;
  } cases[] = {{"missing", ENOENT}, {"FILE", ENOTDIR}, {"FILE/sub", ENOTDIR}};
  for (const Case& c : cases) {
    const std::string path = dir / c.path;
    FileFailure failure;
    EXPECT_FALSE(WorkDir::Open(path, path, &failure).has_value()) << c.path;
    EXPECT_EQ(failure.path, path);
    EXPECT_EQ(failure.reason, std::strerror(c.err));
  }
}

TEST(WorkDir, ItsFullPathIsTheDirectoryItselfReachedThroughALinkOrNot) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "real");
  std::filesystem::create_directory_symlink("real", dir / "link");
  const std::string real = std::filesystem::canonical(dir / "real").string();
  EXPECT_EQ(testing::OpenWorkDir(dir / "link").fullPath(), real);
  EXPECT_EQ(testing::OpenWorkDir(dir / "real/../real/.").fullPath(), real);
}

// Messages name a file of the directory as the operator named the
// directory: a failure line reads "DIR/FILE" for --dir DIR, "FILE" without.
TEST(WorkDir, ShowsItsFilesUnderTheNameItWasGiven) {
  ScratchDir dir;
  const struct {
    const char* shownName;
    const char* path;
    const char* shown;
  } cases[] = {
      {"", "ZVTIMER.INI", "ZVTIMER.INI"},
      {"/srv/timer", "ZVTIMER.INI", "/srv/timer/ZVTIMER.INI"},
      {"/srv/timer/", "ZVTIMER.INI", "/srv/timer/ZVTIMER.INI"},
      {"timer", "logs/ZVTIMER.LOG", "timer/logs/ZVTIMER.LOG"},
      {"/srv/timer", "/var/log/ZVTIMER.LOG", "/var/log/ZVTIMER.LOG"},  // absolute: as it is
  };
  for (const auto& c : cases) {
    const WorkDir work = testing::OpenWorkDir(dir.path().string(), c.shownName);
    EXPECT_EQ(work.shownName(), c.shownName);
    EXPECT_EQ(work.Shown(c.path), c.shown) << c.shownName;
  }
  const WorkDir work = dir.ShownAs("dir\x1B[2J");
  EXPECT_EQ(FileFailureLine(work, FileFailure{"ZVTIMER.CFG", "Permission denied"}),
            "zvtimer: dir^[[2J/ZVTIMER.CFG: Permission denied\n");
}

// The point of holding the directory open: a directory renamed under a
// waiting timer is still where its files are read and written, and a new
// directory put in its old place is not.
TEST(WorkDir, FilesGoToTheDirectoryWhereverItIsMoved) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "work");
  const WorkDir work = testing::OpenWorkDir(dir / "work");
  WriteBytes(dir / "work/ZVTIMER.INI", "in work\r\n");
  FileFailure failure;
  EXPECT_EQ(ReadRegularFile(work, "ZVTIMER.INI", Symlinks::Refuse, &failure), "in work\r\n");

  std::filesystem::rename(dir / "work", dir / "moved");
  EXPECT_FALSE(work.Removed());
  std::filesystem::create_directory(dir / "work");
  WriteBytes(dir / "work/ZVTIMER.INI", "in the new directory of the old name\r\n");
  EXPECT_EQ(ReadRegularFile(work, "ZVTIMER.INI", Symlinks::Refuse, &failure), "in work\r\n");
  ASSERT_TRUE(ReplaceFileAtomically(work, "LASTEVEN.DAT", "record\n", &failure)) << failure.reason;
  const int fd = CreateNewFile(work, "ZVWAIT.SEM", O_WRONLY, &failure);
  ASSERT_GE(fd, 0) << failure.reason;
  ::close(fd);
  EXPECT_EQ(ReadBytes(dir / "moved/LASTEVEN.DAT"), "record\r\n");
  EXPECT_TRUE(NameExists(work, "ZVWAIT.SEM"));
  EXPECT_TRUE(std::filesystem::exists(dir / "moved/ZVWAIT.SEM"));
  EXPECT_EQ(FindFirstFile(work, "ZVWAIT.*"), "ZVWAIT.SEM");
  EXPECT_FALSE(std::filesystem::exists(dir / "work/LASTEVEN.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir / "work/ZVWAIT.SEM"));

  // Removed, it takes no new file, as a removed current directory takes none.
  std::filesystem::remove_all(dir / "moved");
  EXPECT_TRUE(work.Removed());
  EXPECT_LT(CreateNewFile(work, "EVENTS.TMP", O_WRONLY, &failure), 0);
  EXPECT_EQ(failure.path, "EVENTS.TMP");
  EXPECT_EQ(failure.reason, std::strerror(ENOENT));
}

}  // namespace
}  // namespace zv
