/*
 * Tests that WorkDir::Open accepts only an existing directory and reports a failure under the path
 * as given. They check that fullPath is the canonical directory whether it is reached through a
 * symlink or through dot segments. Files are still read, replaced, created and found through the
 * held directory after it is renamed, but no file can be created once it is removed.
 */
#include "support/work_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "support/dos/text_file.h"
#include "support/files.h"
#include "support/test_fakes.h"

namespace zv {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

TEST(WorkDir, OnlyADirectoryOpensAndAFailureNamesItAsGiven) {
  ScratchDir scratch;
  WriteBytes("FILE", "");
  struct Case {
    const char* path;
    int err;
  } cases[] = {{"missing", ENOENT}, {"FILE", ENOTDIR}, {"FILE/sub", ENOTDIR}};
  for (const Case& c : cases) {
    FileFailure failure;
    EXPECT_FALSE(WorkDir::Open(c.path, &failure).has_value()) << c.path;
    // The failure keeps the path exactly as it was passed, not a resolved or absolute form.
    EXPECT_EQ(failure.path, c.path);
    EXPECT_EQ(failure.reason, std::strerror(c.err));
  }
}

TEST(WorkDir, ItsFullPathIsTheDirectoryItselfReachedThroughALinkOrNot) {
  ScratchDir scratch;
  std::filesystem::create_directory("real");
  std::filesystem::create_directory_symlink("real", "link");
  // canonical resolves the link and the dot segments, so both openings below must equal it.
  const std::string real = std::filesystem::canonical("real").string();
  EXPECT_EQ(testing::OpenWorkDir("link").fullPath(), real);
  EXPECT_EQ(testing::OpenWorkDir("real/../real/.").fullPath(), real);
}

// The point of holding the directory open: what the process's current
// directory is does not matter, and a directory renamed under a waiting
// timer is still where its files are read and written.
TEST(WorkDir, FilesGoToTheDirectoryWhereverItIsMovedAndNotToTheCurrentOne) {
  ScratchDir scratch;
  std::filesystem::create_directory("work");
  const WorkDir dir = testing::OpenWorkDir("work");
  WriteBytes("work/ZVTIMER.INI", "in work\r\n");
  WriteBytes("ZVTIMER.INI", "in the current directory\r\n");
  FileFailure failure;
  // The two files hold different text, so the read shows which directory was used.
  EXPECT_EQ(ReadRegularFile(dir, "ZVTIMER.INI", Symlinks::Refuse, &failure), "in work\r\n");

  // After the rename no path name reaches the files; only the open directory does.
  std::filesystem::rename("work", "moved");
  EXPECT_EQ(ReadRegularFile(dir, "ZVTIMER.INI", Symlinks::Refuse, &failure), "in work\r\n");
  ASSERT_TRUE(ReplaceFileAtomically(dir, "LASTEVEN.DAT", "record\n", &failure)) << failure.reason;
  const int fd = CreateNewFile(dir, "ZVWAIT.SEM", O_WRONLY, &failure);
  ASSERT_GE(fd, 0) << failure.reason;
  ::close(fd);
  // The file was written as "record\n" and reads back as "record\r\n", with CR LF.
  EXPECT_EQ(ReadBytes("moved/LASTEVEN.DAT"), "record\r\n");
  EXPECT_TRUE(NameExists(dir, "ZVWAIT.SEM"));
  EXPECT_TRUE(std::filesystem::exists("moved/ZVWAIT.SEM"));
  EXPECT_EQ(FindFirstFile(dir, "ZVWAIT.*"), "ZVWAIT.SEM");
  // Nothing was written to the current directory under the same names.
  EXPECT_FALSE(std::filesystem::exists("LASTEVEN.DAT"));
  EXPECT_FALSE(std::filesystem::exists("ZVWAIT.SEM"));

  // Removed, it takes no new file, as a removed current directory takes none.
  std::filesystem::remove_all("moved");
  EXPECT_LT(CreateNewFile(dir, "EVENTS.TMP", O_WRONLY, &failure), 0);
  EXPECT_EQ(failure.path, "EVENTS.TMP");
  EXPECT_EQ(failure.reason, std::strerror(ENOENT));
}

}  // namespace
}  // namespace zv
