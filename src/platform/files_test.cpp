#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

class FilesTest : public ::testing::Test {
 protected:
  std::string Reason() const { return failure.path.empty() ? "(none)" : failure.reason; }
  // Why an append to `path` would fail, the reason alone.
  std::optional<std::string> WhyNot(const std::string& path) const {
    std::optional<FileFailure> why = WhyNotAppendable(dir, path);
    if (!why) return std::nullopt;
    return why->reason;
  }
  ScratchDir dir;
  FileFailure failure;
};

// Things that are no regular file, in place of a file that is read. Each must
// be refused at once (a FIFO without a writer would block an ordinary open
// forever; /dev/zero would be read without end).
TEST_F(FilesTest, ReadingRefusesAnythingButARegularFileWithoutBlocking) {
  ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir / "DIR").c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir / "ZERO").c_str()), 0);
  ASSERT_EQ(symlink("FIFO", (dir / "TOFIFO").c_str()), 0);
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"FIFO", NOT_REGULAR_REASON},       {"TOFIFO", NOT_REGULAR_REASON},
      {"ZERO", NOT_REGULAR_REASON},       {"DIR", std::strerror(EISDIR)},
      {"MISSING", std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failure = {};
    EXPECT_FALSE(ReadRegularFile(dir, c.name, Symlinks::Follow, &failure).has_value());
    ASSERT_FALSE(failure.path.empty());
    EXPECT_EQ(failure.path, c.name);
    EXPECT_EQ(Reason(), c.reason);
  }
}

TEST_F(FilesTest, ReadingFollowsSymlinksToRegularFilesUnlessTold) {
  WriteBytes(dir / "REAL", "line\r\n");
  ASSERT_EQ(symlink("REAL", (dir / "LINK").c_str()), 0);
  EXPECT_EQ(ReadRegularFile(dir, "LINK", Symlinks::Follow, &failure).value_or("?"), "line\r\n");
  EXPECT_FALSE(ReadRegularFile(dir, "LINK", Symlinks::Refuse, &failure).has_value());
  EXPECT_EQ(Reason(), std::strerror(ELOOP));
  EXPECT_EQ(ReadRegularFile(dir, "REAL", Symlinks::Refuse, &failure).value_or("?"), "line\r\n");
}

TEST_F(FilesTest, ProcfsFilesReportNoSizeAndReadAsEmpty) {
  if (!Exists(dir / "/proc/self/status")) GTEST_SKIP() << "no /proc";
  EXPECT_EQ(ReadRegularFile(dir, "/proc/self/status", Symlinks::Follow, &failure).value_or("?"),
            "");
}

TEST_F(FilesTest, CreatingNeverWritesThroughASymlink) {
  WriteBytes(dir / "victim", "precious\n");
  ASSERT_EQ(symlink("victim", (dir / "ZVWAIT.SEM").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "EVENTS.TMP").c_str()),
            0);  // dangling: must not create "nowhere"
  for (const char* name : {"ZVWAIT.SEM", "EVENTS.TMP"}) {
    int fd = CreateNewFile(dir, name, O_RDWR, &failure);
    ASSERT_GE(fd, 0) << name;
    EXPECT_EQ(write(fd, "x", 1), 1);
    close(fd);
    struct stat st;
    ASSERT_EQ(lstat((dir / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
  }
  EXPECT_EQ(ReadBytes(dir / "victim"), "precious\n");
  EXPECT_FALSE(Exists(dir / "nowhere"));
}

TEST_F(FilesTest, CreatingInPlaceOfADirectoryFailsWithTheReason) {
  ASSERT_EQ(mkdir((dir / "NEXTEVEN.DAT").c_str(), 0700), 0);
  EXPECT_LT(CreateNewFile(dir, "NEXTEVEN.DAT", O_WRONLY, &failure), 0);
  ASSERT_FALSE(failure.path.empty());
  EXPECT_EQ(failure.path, "NEXTEVEN.DAT");
  EXPECT_EQ(Reason(), std::strerror(EISDIR));
}

TEST_F(FilesTest, AppendingTakesARegularFileOrALinkToOneAndNothingElse) {
  WriteBytes(dir / "real.log", "old\n");
  ASSERT_EQ(symlink("real.log", (dir / "link.log").c_str()), 0);
  ASSERT_EQ(symlink("missing.log", (dir / "dangling.log").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo.log").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir / "dir.log").c_str(), 0700), 0);

  int fd = OpenForAppend(dir, "link.log", &failure);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "new\n", 4), 4);
  close(fd);
  EXPECT_EQ(ReadBytes(dir / "real.log"), "old\nnew\n");

  fd = OpenForAppend(dir, "fresh.log", &failure);  // missing: created
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(Exists(dir / "fresh.log"));

  for (const char* name : {"dangling.log", "fifo.log", "dir.log", "/dev/null"}) {
    failure = {};
    EXPECT_LT(OpenForAppend(dir, name, &failure), 0) << name;
    EXPECT_FALSE(failure.path.empty()) << name;
  }
  EXPECT_FALSE(Exists(dir / "missing.log"));
}

// The question asked without opening for good agrees with the open itself,
// reason included, and changes nothing on the way.
TEST_F(FilesTest, WhyNotAppendableForeseesOpenForAppend) {
  WriteBytes(dir / "real.log", "old\n");
  ASSERT_EQ(symlink("real.log", (dir / "link.log").c_str()), 0);
  ASSERT_EQ(symlink("missing.log", (dir / "dangling.log").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo.log").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir / "dir.log").c_str(), 0700), 0);
  struct Case {
    const char* path;
    std::optional<std::string> why;
  };
  const Case cases[] = {
      {"real.log", std::nullopt},
      {"link.log", std::nullopt},
      {"fresh.log", std::nullopt},
      {"dir.log/fresh.log", std::nullopt},
      {"dangling.log", "No such file or directory"},
      {"fifo.log", NOT_REGULAR_REASON},
      {"dir.log", "Is a directory"},
      {"/dev/null", NOT_REGULAR_REASON},
      {"nodir/fresh.log", "No such file or directory"},
      {"real.log/fresh.log", "Not a directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WhyNot(c.path), c.why) << c.path;
    EXPECT_EQ(ReadBytes(dir / "real.log"), "old\n");
    EXPECT_FALSE(Exists(dir / "fresh.log"));
    EXPECT_FALSE(Exists(dir / "dir.log/fresh.log"));
    EXPECT_FALSE(Exists(dir / "missing.log"));
  }
  for (const Case& c : cases) {
    failure = {};
    int fd = OpenForAppend(dir, c.path, &failure);
    EXPECT_EQ(fd < 0, c.why.has_value()) << c.path;
    if (fd >= 0) close(fd);
    if (c.why) {
      EXPECT_EQ(Reason(), *c.why) << c.path;
    }
  }
}

// A directory others can write may hold a link or a file of any user: the
// log is appended to only where no one else can have put what it follows.
// The cases that need a name of another user run as root only.
TEST_F(FilesTest, AppendingInADirectoryOthersCanWriteTrustsOnlyOurOwnOrRootsNames) {
  const bool root = ::geteuid() == 0;
  const uid_t other = 65534;
  const std::string linkOfOther = "Symbolic link of another user in a directory others can write";
  const std::string fileOfOther = "File of another user in a directory others can write";
  const std::string hardLinked = "More than one hard link";
  ASSERT_EQ(mkdir((dir / "outside").c_str(), 0755), 0);
  struct Case {
    const char* what;
    mode_t dirMode;
    const char* plant;  // "link", "file", "hardlink", "none"
    bool othersName;    // the planted name belongs to another user
    std::optional<std::string> why;
  };
  const Case cases[] = {
      {"another user's link, 0777", 0777, "link", true, linkOfOther},
      {"another user's link, 1777", 01777, "link", true, linkOfOther},
      {"another user's link, group-writable", 0770, "link", true, linkOfOther},
      {"another user's link, the operator's own directory", 0755, "link", true, std::nullopt},
      {"our own link, 0777", 0777, "link", false, std::nullopt},
      {"another user's file, 1777", 01777, "file", true, fileOfOther},
      {"another user's file, the operator's own directory", 0755, "file", true, std::nullopt},
      {"our own file, 1777", 01777, "file", false, std::nullopt},
      {"a file with a second hard link", 0755, "hardlink", false, hardLinked},
      {"a file with a second hard link, 1777", 01777, "hardlink", false, hardLinked},
      {"nothing there, 1777: created", 01777, "none", false, std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.othersName && !root) continue;
    const std::string d = "d" + std::to_string(++n);
    const std::string victim = "outside/victim" + std::to_string(n);
    const std::string log = d + "/ZVTIMER.LOG";
    WriteBytes(dir / victim, "precious\n");
    ASSERT_EQ(mkdir((dir / d).c_str(), 0700), 0);
    if (std::string(c.plant) == "link") {
      ASSERT_EQ(symlink(("../" + victim).c_str(), (dir / log).c_str()), 0);
      if (c.othersName) {
        ASSERT_EQ(lchown((dir / log).c_str(), other, other), 0);
      }
    } else if (std::string(c.plant) == "file") {
      WriteBytes(dir / log, "");
      if (c.othersName) {
        ASSERT_EQ(chown((dir / log).c_str(), other, other), 0);
      }
    } else if (std::string(c.plant) == "hardlink") {
      ASSERT_EQ(link((dir / victim).c_str(), (dir / log).c_str()), 0);
    }
    ASSERT_EQ(chmod((dir / d).c_str(), c.dirMode), 0);

    EXPECT_EQ(WhyNot(log), c.why);
    failure = {};
    int fd = OpenForAppend(dir, log, &failure);
    EXPECT_EQ(fd >= 0, !c.why.has_value());
    if (fd >= 0) {
      EXPECT_EQ(write(fd, "line\n", 5), 5);
      close(fd);
    } else if (c.why) {
      EXPECT_EQ(failure.path, log);
      EXPECT_EQ(Reason(), *c.why);
    }
    const bool wroteVictim = std::string(c.plant) != "file" && std::string(c.plant) != "none";
    EXPECT_EQ(ReadBytes(dir / victim), wroteVictim && !c.why ? "precious\nline\n" : "precious\n");
  }
}

// A link the timer may follow leads to the directory of its target, and
// that directory is judged anew; a link to a link is followed the same way.
TEST_F(FilesTest, AppendingJudgesEveryDirectoryALinkLeadsThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  ASSERT_EQ(mkdir((dir / "shared").c_str(), 0700), 0);
  WriteBytes(dir / "shared/their.log", "");
  ASSERT_EQ(chown((dir / "shared/their.log").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
  ASSERT_EQ(symlink("shared/their.log", (dir / "hop.log").c_str()), 0);
  ASSERT_EQ(symlink("hop.log", (dir / "ZVTIMER.LOG").c_str()), 0);
  ASSERT_EQ(chmod((dir / ".").c_str(), 0755), 0);
  EXPECT_LT(OpenForAppend(dir, "ZVTIMER.LOG", &failure), 0);
  EXPECT_EQ(Reason(), "File of another user in a directory others can write");
  EXPECT_EQ(ReadBytes(dir / "shared/their.log"), "");

  ASSERT_EQ(symlink("self.log", (dir / "self.log").c_str()), 0);
  failure = {};
  EXPECT_LT(OpenForAppend(dir, "self.log", &failure), 0);
  EXPECT_EQ(Reason(), std::strerror(ELOOP));
}

// Every symbolic link on the way to the log, not only the log's own name,
// is followed only where no other user can have put it: another user's
// link at `logs` would send a root timer's log into any directory. A
// refused link is named, and nothing is created where it points.
TEST_F(FilesTest, AppendingJudgesEveryLinkOnThePath) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs links of another user";
  const uid_t other = 65534;
  const std::string shared = "Symbolic link of another user in a directory others can write";
  const std::string ofOther = "Symbolic link of another user in a directory of another user";
  struct Case {
    const char* what;
    const char* logDir;  // the log's directory
    const char* link;    // the name on it that is a link to another directory
    mode_t mode;         // of the directory that holds the link
    uid_t linkOwner;
    uid_t dirOwner;
    std::optional<std::string> why;
  };
  const Case cases[] = {
      {"another user's logs, 0777", "logs", "logs", 0777, other, 0, shared},
      {"another user's logs, 1777", "logs", "logs", 01777, other, 0, shared},
      {"another user's a of a/b/logs, 0777", "a/b/logs", "a", 0777, other, 0, shared},
      {"another user's a of a/b/logs, 1777", "a/b/logs", "a", 01777, other, 0, shared},
      {"another user's logs of a/b/logs, group-writable", "a/b/logs", "a/b/logs", 0770, other, 0,
       shared},
      {"another user's link in their own directory", "a/logs", "a/logs", 0755, other, other,
       ofOther},
      {"another user's link in root's 0755 directory", "logs", "logs", 0755, other, 0,
       std::nullopt},
      {"root's link in a 1777 directory", "a/b/logs", "a", 01777, 0, 0, std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const bool absolute : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (absolute ? ", absolute" : ", relative"));
      const std::string base = "c" + std::to_string(++n);
      const std::string link = base + "/" + c.link;
      const std::string holder = std::filesystem::path(link).parent_path().string();
      // Where the link leads: what is left of the log's directory after it.
      const std::string rest = std::string(c.logDir).substr(std::string(c.link).size());
      const std::filesystem::path target = std::filesystem::path(dir / base) / ("target" + rest);
      std::filesystem::create_directories(dir / holder);
      std::filesystem::create_directories(target);
      ASSERT_EQ(symlink((dir / (base + "/target")).c_str(), (dir / link).c_str()), 0);
      ASSERT_EQ(lchown((dir / link).c_str(), c.linkOwner, c.linkOwner), 0);
      ASSERT_EQ(chown((dir / holder).c_str(), c.dirOwner, c.dirOwner), 0);
      ASSERT_EQ(chmod((dir / holder).c_str(), c.mode), 0);
      const std::string from = absolute ? dir.path().string() + "/" : "";
      const std::string log = from + base + "/" + c.logDir + "/ZVTIMER.LOG";

      const std::optional<FileFailure> foreseen = WhyNotAppendable(dir, log);
      failure = {};
      const int fd = OpenForAppend(dir, log, &failure);
      if (fd >= 0) close(fd);
      EXPECT_EQ(fd >= 0, !c.why);
      EXPECT_EQ(Exists(target / "ZVTIMER.LOG"), !c.why);
      if (!c.why) continue;
      ASSERT_TRUE(foreseen);
      EXPECT_EQ(foreseen->path, from + link);
      EXPECT_EQ(foreseen->reason, *c.why);
      EXPECT_EQ(failure.path, from + link);
      EXPECT_EQ(Reason(), *c.why);
    }
  }
}

TEST_F(FilesTest, ALockIsHeldUntilItsDescriptorCloses) {
  int first = -1, second = -1;
  ASSERT_EQ(LockFile(dir, "ZVTIMER.LCK", first, &failure), LockResult::Locked);
  // Locks belong to open files, so a second open in this process competes
  // like another process would.
  EXPECT_EQ(LockFile(dir, "ZVTIMER.LCK", second, &failure), LockResult::Held);
  EXPECT_EQ(second, -1);
  ReleaseLock(first);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(LockFile(dir, "ZVTIMER.LCK", second, &failure), LockResult::Locked);
  ReleaseLock(second);
  EXPECT_TRUE(Exists(dir / "ZVTIMER.LCK"));  // never deleted
}

// A look by --status holds a shared lock for an instant: a timer starting
// then waits for it instead of refusing; another timer's lock it does not
// wait for.
TEST_F(FilesTest, ALookAtALockIsWaitedForAndFindsItHeld) {
  EXPECT_EQ(ProbeLock(dir, "ZVTIMER.LCK", &failure), LockProbe::Free);
  EXPECT_FALSE(Exists(dir / "ZVTIMER.LCK"));  // a look creates nothing
  for (const char* path : {"ZVTIMER.LCK", "."}) {
    SCOPED_TRACE(path);
    const bool directory = std::string_view(path) == ".";
    int looking = ::open((dir / path).c_str(), directory ? O_RDONLY : O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(looking, 0);
    ASSERT_EQ(flock(looking, LOCK_SH), 0);
    // The look ends during the timer's third pause.
    int pauses = 0;
    const LockPause lookEnds = [&pauses, &looking] {
      if (++pauses == 3) ::close(looking);
    };
    int fd = -1;
    const LockResult got =
        directory ? LockDirectory(dir, fd, lookEnds) : LockFile(dir, path, fd, &failure, lookEnds);
    EXPECT_EQ(got, LockResult::Locked);
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(ProbeLock(dir, path, &failure), LockProbe::Held);
    // A timer's own lock is not waited for.
    int other = -1;
    pauses = 0;
    const LockPause counted = [&pauses] { ++pauses; };
    EXPECT_EQ(directory ? LockDirectory(dir, other, counted)
                        : LockFile(dir, path, other, &failure, counted),
              LockResult::Held);
    EXPECT_EQ(pauses, 0);
    ReleaseLock(fd);
    EXPECT_EQ(ProbeLock(dir, path, &failure), LockProbe::Free);
  }
  // A look that holds its shared lock longer than a second of pauses is
  // taken for a holder all the same: the timer refuses rather than wait on.
  int looking = ::open((dir / "ZVTIMER.LCK").c_str(), O_RDONLY);
  ASSERT_EQ(flock(looking, LOCK_SH), 0);
  int pauses = 0;
  int fd = -1;
  EXPECT_EQ(LockFile(dir, "ZVTIMER.LCK", fd, &failure, [&pauses] { ++pauses; }), LockResult::Held);
  EXPECT_EQ(pauses, LOCK_TRIES);
  ::close(looking);
}

// The record goes over the start of the file in one write, and only into a
// file that is the lock file alone and this user's or root's: a hard link
// planted in its place shares its contents with another file, which must
// stay as it was.
TEST_F(FilesTest, ALockRecordIsWrittenOnlyWhereItIsSafe) {
  int fd = -1;
  ASSERT_EQ(LockFile(dir, "ZVTIMER.LCK", fd, &failure), LockResult::Locked);
  EXPECT_TRUE(WriteLockRecord(fd, std::string(300, 'x')));
  EXPECT_TRUE(WriteLockRecord(fd, "12 34\n"));
  EXPECT_EQ(ReadBytes(dir / "ZVTIMER.LCK"), "12 34\n");  // what lay beyond is cut off
  ReleaseLock(fd);

  struct Case {
    const char* name;
    std::function<int()> open;  // the descriptor the record is offered
  };
  const std::string victim = dir / "victim";
  const std::vector<Case> cases = {
      {"open for reading only", [&] { return ::open((dir / "ZVTIMER.LCK").c_str(), O_RDONLY); }},
      {"a hard link to another file",
       [&] {
         std::filesystem::remove(dir / "ZVTIMER.LCK");
         std::filesystem::create_hard_link(victim, dir / "ZVTIMER.LCK");
         int locked = -1;
         EXPECT_EQ(LockFile(dir, "ZVTIMER.LCK", locked, &failure), LockResult::Locked);
         return locked;
       }},
      {"another user's file (as root)",
       [&] {
         std::filesystem::remove(dir / "ZVTIMER.LCK");
         WriteBytes(dir / "ZVTIMER.LCK", "precious\n");
         std::filesystem::permissions(dir / "ZVTIMER.LCK", std::filesystem::perms::all);
         // Only root can give a file away; for another user the case is
         // the read-only one above.
         if (::geteuid() == 0 && ::chown((dir / "ZVTIMER.LCK").c_str(), 65534, 65534) != 0)
           return -1;
         return ::open((dir / "ZVTIMER.LCK").c_str(), ::geteuid() == 0 ? O_RDWR : O_RDONLY);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(victim, "precious\n");
    const int offered = c.open();
    ASSERT_GE(offered, 0);
    const std::string before = ReadBytes(dir / "ZVTIMER.LCK");
    EXPECT_FALSE(WriteLockRecord(offered, "7 8\n"));
    ::close(offered);
    EXPECT_EQ(ReadBytes(dir / "ZVTIMER.LCK"), before);
    EXPECT_EQ(ReadBytes(victim), "precious\n");
  }
}

TEST_F(FilesTest, AFreshReadTakesNoMoreThanAskedAndOnlyFromARegularFile) {
  WriteBytes(dir / "ZVTIMER.LCK", "0123456789");
  EXPECT_EQ(ReadFreshly(dir, "ZVTIMER.LCK", 4, &failure), "0123");
  EXPECT_EQ(ReadFreshly(dir, "ZVTIMER.LCK", 100, &failure), "0123456789");
  ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0600), 0);
  ASSERT_EQ(symlink("ZVTIMER.LCK", (dir / "LINK").c_str()), 0);
  for (const char* name : {"FIFO", "LINK", "MISSING"}) {
    failure = {};
    EXPECT_EQ(ReadFreshly(dir, name, 100, &failure), std::nullopt) << name;
    EXPECT_EQ(failure.path, name);
  }
}

// The lock file can be deleted or replaced under its holder; the directory
// cannot, and the holder can tell that its name went elsewhere.
TEST_F(FilesTest, TheDirectoryLockOutlivesItsLockFile) {
  int dirLock = -1, other = -1, file = -1;
  ASSERT_EQ(LockDirectory(dir, dirLock), LockResult::Locked);
  ASSERT_EQ(LockFile(dir, "ZVTIMER.LCK", file, &failure), LockResult::Locked);
  EXPECT_TRUE(NamesOpenFile(dir, "ZVTIMER.LCK", file));
  ASSERT_EQ(unlink((dir / "ZVTIMER.LCK").c_str()), 0);
  EXPECT_FALSE(NamesOpenFile(dir, "ZVTIMER.LCK", file));
  EXPECT_EQ(LockDirectory(dir, other), LockResult::Held);
  EXPECT_EQ(other, -1);
  // A new file of that name is locked by whoever comes first.
  ASSERT_EQ(LockFile(dir, "ZVTIMER.LCK", other, &failure), LockResult::Locked);
  EXPECT_FALSE(NamesOpenFile(dir, "ZVTIMER.LCK", file));
  EXPECT_TRUE(NamesOpenFile(dir, "ZVTIMER.LCK", other));
  ReleaseLock(other);
  ReleaseLock(dirLock);
  ASSERT_EQ(LockDirectory(dir, other), LockResult::Locked);
  ReleaseLock(other);
  ReleaseLock(file);
}

TEST_F(FilesTest, ALockFileThatIsASymlinkIsRefused) {
  WriteBytes(dir / "victim", "");
  ASSERT_EQ(symlink("victim", (dir / "ZVTIMER.LCK").c_str()), 0);
  int fd = -1;
  EXPECT_EQ(LockFile(dir, "ZVTIMER.LCK", fd, &failure), LockResult::Failed);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(Reason(), std::strerror(ELOOP));
}

TEST_F(FilesTest, RemovingAMissingFileIsNoFailure) {
  EXPECT_TRUE(RemoveIfPresent(dir, "ZVABORT.7", &failure));
  EXPECT_TRUE(failure.path.empty());
  ASSERT_EQ(mkdir((dir / "ZVABORT.8").c_str(), 0700), 0);
  EXPECT_FALSE(RemoveIfPresent(dir, "ZVABORT.8", &failure));
  EXPECT_EQ(failure.path, "ZVABORT.8");
}

TEST_F(FilesTest, NameExistsSeesDanglingLinksToo) {
  EXPECT_FALSE(NameExists(dir, "LASTEVEN.DAT"));
  ASSERT_EQ(symlink("nowhere", (dir / "LASTEVEN.DAT").c_str()), 0);
  EXPECT_TRUE(NameExists(dir, "LASTEVEN.DAT"));
}

}  // namespace
}  // namespace zv
