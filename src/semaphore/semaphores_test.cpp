#include "semaphore/semaphores.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr int16_t NONE = -1;  // no abort semaphore found

TEST(AbortNumberOfName, ReadsTheExtensionSafely) {
  struct Case {
    const char* name;
    int16_t number;
  };
  const Case cases[] = {
      {"ZVABORT.12", 12},
      {"ZVABORT.0", 0},
      {"ZVABORT.255", 255},
      {"ZVABORT.256", 256},
      {"ZVABORT.ABC", 999},
      {"ZVABORT", 999},
      {"ZVABORT.", 999},
      {"ZVABORT.-1", -1},
      {"ZVABORT.7A", 7},
      {"ZVABORT.003", 3},
      {"ZVABORT.+5", 5},
      {"ZVABORT.-", 999},
      {"ZVABORT. 5", 999},  // no blanks before the number
      // 65548 would wrap round to 12 in 16 bits
      {"ZVABORT.65548", INT16_MAX},
      {"ZVABORT.-65524", INT16_MIN},
      {"ZVABORT.99999999999999999999999999999", INT16_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(AbortNumberOfName(c.name), c.number) << c.name;
}

// The record is read back at once.
const LockPause NO_SETTLE;

class Semaphores : public testing::FakeWorld {
 protected:
  FileFailure failure;
};

struct AbortCase {
  std::vector<const char*> files;  // abort semaphores present
  int16_t result;
  const char* found;  // "" when nothing is found
  bool illegal;
};

TEST_F(Semaphores, AbortSemaphoreTable) {
  const AbortCase cases[] = {
      {{"ZVABORT.12"}, 12, "ZVABORT.12", false},
      {{"ZVABORT.0"}, 0, "ZVABORT.0", false},
      {{"ZVABORT.255"}, 255, "ZVABORT.255", false},
      {{"ZVABORT.256"}, 3, "ZVABORT.256", true},
      {{"ZVABORT.ABC"}, 3, "ZVABORT.ABC", true},
      {{"ZVABORT"}, 3, "ZVABORT", true},
      {{"ZVABORT.-1"}, 3, "ZVABORT.-1", true},
      {{"ZVABORT.7A"}, 7, "ZVABORT.7A", false},
      {{"ZVABORT.003"}, 3, "ZVABORT.003", false},
      {{"ZVABORT.65548"}, 3, "ZVABORT.65548", true},
      {{"zvabort.12"}, 12, "zvabort.12", false},  // another program's spelling
      {{"ZVABORT.2", "ZVABORT.1"}, 1, "ZVABORT.1", false},
      {{}, NONE, "", false},
  };
  for (const AbortCase& c : cases) {
    SCOPED_TRACE(c.files.empty() ? "none" : c.files[0]);
    testing::ScratchDir scratch;
    for (const char* name : c.files) WriteBytes(scratch / name, "");
    backend.notices.clear();
    int64_t sleptBefore = waits.slept;

    ScanPacer pacer;
    std::optional<AbortSemaphore> found =
        FindAbortSemaphore(scratch, pacer, clock.Read().UnixNs(), 0);
    ASSERT_EQ(found.has_value(), c.result != NONE);
    if (found) {
      EXPECT_EQ(found->value, c.result);
      EXPECT_EQ(found->name, c.found);
      EXPECT_EQ(found->illegal, c.illegal);
    }
    // Reported, not acted on: the driver shows, logs and pauses.
    EXPECT_EQ(waits.slept, sleptBefore);
    EXPECT_TRUE(backend.notices.empty());
    // finding is not deleting: the exit deletes the file
    for (const char* name : c.files) EXPECT_TRUE(Exists(scratch / name));
  }
}

TEST_F(Semaphores, FirstInSortedOrderWinsEveryTime) {
  for (const char* name : {"ZVABORT.9", "zvabort.5", "ZVABORT.50", "ZVABORT.7"})
    WriteBytes(dir / name, "");
  ScanPacer pacer;
  for (int i = 0; i < 3; ++i) {
    std::optional<AbortSemaphore> found = FindAbortSemaphore(dir, pacer, clock.Read().UnixNs(), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value, 5);
    EXPECT_EQ(found->name, "zvabort.5");
  }
}

TEST_F(Semaphores, DirectoryIsNotASemaphore) {
  ScanPacer pacer;
  std::filesystem::create_directory(dir / "ZVABORT.5");
  EXPECT_EQ(FindAbortSemaphore(dir, pacer, clock.Read().UnixNs(), 0), std::nullopt);
  WriteBytes(dir / "ZVABORT.6", "");
  std::optional<AbortSemaphore> found = FindAbortSemaphore(dir, pacer, clock.Read().UnixNs(), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->value, 6);
}

TEST_F(Semaphores, EveryNameTheSearchMatchesWithWhatItHolds) {
  std::filesystem::create_directory(dir / "ZVABORT.5");
  ASSERT_EQ(mkfifo((dir / "ZVABORT.6").c_str(), 0600), 0);
  std::filesystem::create_symlink("gone", dir / "ZVABORT.7");
  WriteBytes(dir / "target", "");
  std::filesystem::create_symlink("target", dir / "ZVABORT.90");
  WriteBytes(dir / "zvabort.8x", "");
  WriteBytes(dir / "ZVABORT.X", "");
  WriteBytes(dir / "ZVABORTS.1", "");  // no match: the name is not ZVABORT
  struct Expected {
    const char* name;
    NameKind kind;
    int16_t value;
  };
  const std::vector<Expected> expected = {
      {"ZVABORT.5", NameKind::Directory, 5},    {"ZVABORT.6", NameKind::Fifo, 6},
      {"ZVABORT.7", NameKind::DanglingLink, 7}, {"zvabort.8x", NameKind::Regular, 8},
      {"ZVABORT.90", NameKind::Regular, 90},    {"ZVABORT.X", NameKind::Regular, 3}};
  const std::vector<AbortName> names = AbortSemaphoreNames(dir);
  ASSERT_EQ(names.size(), expected.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i].semaphore.name, expected[i].name);
    EXPECT_EQ(names[i].kind, expected[i].kind) << expected[i].name;
    EXPECT_EQ(names[i].semaphore.value, expected[i].value) << expected[i].name;
  }
  // The search takes the first regular file of them.
  ScanPacer pacer;
  std::optional<AbortSemaphore> found = FindAbortSemaphore(dir, pacer, clock.Read().UnixNs(), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "zvabort.8x");
}

TEST_F(Semaphores, ADirectoryLockIsOneTimersAndGoesWithIt) {
  {
    DirectoryLock first;
    ASSERT_EQ(first.Take(dir, clock.now, &failure, NO_SETTLE), LockResult::Locked);
    EXPECT_TRUE(first.Locked());
    EXPECT_EQ(first.Keep(dir, /*always=*/true), LockResult::Locked);
    DirectoryLock second;
    EXPECT_EQ(second.Take(dir, clock.now, &failure, NO_SETTLE), LockResult::Held);
    EXPECT_FALSE(second.Locked());
    EXPECT_EQ(second.Keep(dir, /*always=*/true), LockResult::Failed);
  }
  // Destroyed, the first lock left the directory to the next timer.
  DirectoryLock next;
  EXPECT_EQ(next.Take(dir, clock.now, &failure, NO_SETTLE), LockResult::Locked);
  next.Release();
  EXPECT_FALSE(next.Locked());
  EXPECT_EQ(DirectoryLock().Take(dir, clock.now, &failure, NO_SETTLE), LockResult::Locked);
}

TEST_F(Semaphores, ALockFileAnotherTimerTookLeavesItTheWholeDirectory) {
  DirectoryLock lock;
  ASSERT_EQ(lock.Take(dir, clock.now, &failure, NO_SETTLE), LockResult::Locked);
  // Where the directory cannot be locked, a second timer locks a new file.
  std::filesystem::remove(dir / "ZVTIMER.LCK");
  int other = -1;
  ASSERT_EQ(LockFile(dir, "ZVTIMER.LCK", other, &failure), LockResult::Locked);
  EXPECT_EQ(lock.Keep(dir, /*always=*/true), LockResult::Held);
  EXPECT_FALSE(lock.Locked());
  int directory = -1;
  EXPECT_EQ(LockDirectory(dir, directory), LockResult::Locked);
  ReleaseLock(directory);
  ReleaseLock(other);
}

// A lock can stay local to the path it was taken through (a FUSE view
// without lock forwarding): the record decides too. Here another timer's
// record is written beside locks that are free, as such a timer's would be.
TEST_F(Semaphores, ALiveTimersRecordKeepsOthersOutAndAStaleOneIsWrittenOver) {
  const std::string otherRecord = FormatLockRecord(RecordOf(testing::AnotherLiveProcess(), 1));
  const std::string ownRecord = FormatLockRecord(RecordOf(OwnProcess(), clock.now));
  WriteBytes(dir / "ZVTIMER.LCK", otherRecord);
  DirectoryLock lock;
  EXPECT_EQ(lock.Take(dir, clock.now, &failure, NO_SETTLE), LockResult::Held);
  EXPECT_FALSE(lock.Locked());  // every lock given up
  int directory = -1;
  EXPECT_EQ(LockDirectory(dir, directory), LockResult::Locked);
  ReleaseLock(directory);
  EXPECT_EQ(ReadBytes(dir / "ZVTIMER.LCK"), otherRecord);

  ProcessIdentity pidOne = testing::AnotherLiveProcess();
  pidOne.pid = 1;
  pidOne.started = "999999999999";
  for (const std::string& stale : {std::string(), std::string("4242 1773204600\n"),
                                   FormatLockRecord(RecordOf(pidOne, 1)), std::string(300, 'x')}) {
    SCOPED_TRACE(stale);
    WriteBytes(dir / "ZVTIMER.LCK", stale);
    ASSERT_EQ(lock.Take(dir, clock.now, &failure, NO_SETTLE), LockResult::Locked);
    EXPECT_EQ(ReadBytes(dir / "ZVTIMER.LCK"), ownRecord);
  }

  // While it waits: a record that names no live timer changes nothing;
  // another live timer's gives the directory up.
  WriteBytes(dir / "ZVTIMER.LCK", "x\n");
  EXPECT_EQ(lock.CheckRecord(dir), LockResult::Locked);
  WriteBytes(dir / "ZVTIMER.LCK", otherRecord);
  EXPECT_EQ(lock.CheckRecord(dir), LockResult::Held);
  EXPECT_FALSE(lock.Locked());
  EXPECT_EQ(lock.CheckRecord(dir), LockResult::Failed);
}

// Two timers that start at once through two such paths both read a record
// that names nobody and both write theirs: the one that wrote last goes on,
// and the other, reading back after its pause, gives way.
TEST_F(Semaphores, OfTwoTimersStartingAtOnceTheLaterWriterHasTheDirectory) {
  const std::string otherRecord = FormatLockRecord(RecordOf(testing::AnotherLiveProcess(), 1));
  int settled = 0;
  DirectoryLock first;
  EXPECT_EQ(first.Take(dir, clock.now, &failure,
                       [&] {
                         ++settled;
                         WriteBytes(dir / "ZVTIMER.LCK", otherRecord);
                       }),
            LockResult::Held);
  EXPECT_EQ(settled, 1);
  EXPECT_FALSE(first.Locked());
  EXPECT_EQ(ReadBytes(dir / "ZVTIMER.LCK"), otherRecord);

  std::filesystem::remove(dir / "ZVTIMER.LCK");
  DirectoryLock later;
  EXPECT_EQ(later.Take(dir, clock.now, &failure, [&] { ++settled; }), LockResult::Locked);
  EXPECT_EQ(settled, 2);
  EXPECT_EQ(ReadBytes(dir / "ZVTIMER.LCK"), FormatLockRecord(RecordOf(OwnProcess(), clock.now)));
}

// A hard link to another file in the lock file's place, planted before a
// start or while a timer waits (the lock is then taken again on it), is
// locked but never written.
TEST_F(Semaphores, AHardLinkInTheLockFilesPlaceIsLockedButNeverWritten) {
  WriteBytes(dir / "victim", "precious\n");
  std::filesystem::create_hard_link(dir / "victim", dir / "ZVTIMER.LCK");
  DirectoryLock lock;
  ASSERT_EQ(lock.Take(dir, clock.now, &failure, NO_SETTLE), LockResult::Locked);
  EXPECT_EQ(ReadBytes(dir / "victim"), "precious\n");

  std::filesystem::remove(dir / "ZVTIMER.LCK");
  ASSERT_EQ(lock.Take(dir, clock.now, &failure, NO_SETTLE), LockResult::Locked);
  std::filesystem::remove(dir / "ZVTIMER.LCK");
  std::filesystem::create_hard_link(dir / "victim", dir / "ZVTIMER.LCK");
  EXPECT_EQ(lock.Keep(dir, /*always=*/true), LockResult::Locked);
  EXPECT_EQ(ReadBytes(dir / "victim"), "precious\n");
  int other = -1;
  EXPECT_EQ(LockFile(dir, "ZVTIMER.LCK", other, &failure), LockResult::Held);
}

TEST_F(Semaphores, WaitSemaphoreIsCreatedEmptyAndDeleted) {
  WriteBytes(dir / "ZVWAIT.SEM", "left by an earlier run");
  EXPECT_TRUE(CreateWaitSemaphore(dir, &failure));
  ASSERT_TRUE(Exists(dir / "ZVWAIT.SEM"));
  EXPECT_EQ(ReadBytes(dir / "ZVWAIT.SEM"), "");
  DeleteWaitSemaphore(dir);
  EXPECT_FALSE(Exists(dir / "ZVWAIT.SEM"));
  DeleteWaitSemaphore(dir);  // already gone: ignored
  EXPECT_FALSE(Exists(dir / "ZVWAIT.SEM"));
}

TEST_F(Semaphores, WaitSemaphoreThatCannotBeCreated) {
  std::filesystem::create_directory(dir / "ZVWAIT.SEM");
  EXPECT_FALSE(CreateWaitSemaphore(dir, &failure));
  EXPECT_EQ(failure.path, "ZVWAIT.SEM");
  EXPECT_EQ(failure.reason, std::strerror(EISDIR));
}

TEST(LockRecord, OneFixedWidthLineReadBackAsWritten) {
  ProcessIdentity process{4242, "123456", "c9c9c984-429d-48b8-952f-842286f98525", "build host\x1B"};
  const std::string text = FormatLockRecord(RecordOf(process, 1773204600));
  ASSERT_EQ(text.size(), LOCK_RECORD_SIZE);
  EXPECT_EQ(text.substr(0, 72),
            "4242 1773204600 123456 c9c9c984-429d-48b8-952f-842286f98525 build?host? ");
  EXPECT_EQ(text.back(), '\n');
  std::optional<LockRecord> r = ParseLockRecord(text + "left over from a longer file");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pid, 4242);
  EXPECT_EQ(r->since, 1773204600);
  EXPECT_EQ(r->started, "123456");
  EXPECT_EQ(r->bootId, process.bootId);
  EXPECT_EQ(r->host, "build?host?");
  // What the system does not tell is written "-" and read back as unknown.
  r = ParseLockRecord(FormatLockRecord(RecordOf({7, "", "", ""}, 5)));
  ASSERT_TRUE(r);
  EXPECT_EQ(FormatLockRecord(*r).substr(0, 11), "7 5 - - -  ");
  EXPECT_TRUE(r->started.empty() && r->bootId.empty() && r->host.empty());
  // An earlier version's record: a process id and when, nothing else.
  r = ParseLockRecord("4242 1773204600\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pid, 4242);
  EXPECT_EQ(r->since, 1773204600);
  EXPECT_TRUE(r->started.empty());
  std::vector<std::string> bad;
  for (const char* line :
       {"", "\n", "4242\n", "4242 1773204600", " 4242 1773204600\n", "4242  1773204600\n", "-1 5\n",
        "42x 5\n", "1 2 3\n", "1 2 3 4\n", "1 2 3 4 5 6\n", "4242 1773204600   \n",
        "99999999999999999999 5\n", "1 2 3 4 h\xB5st\n"})
    bad.emplace_back(line);
  // Longer than any writer writes: a field of 129 bytes, a line of 256.
  bad.push_back("1 2 3 4 " + std::string(129, 'h') + "\n");
  bad.push_back("1 2 3 4 5" + std::string(247, ' ') + "\n");
  for (const std::string& line : bad) EXPECT_FALSE(ParseLockRecord(line)) << line;
  EXPECT_TRUE(ParseLockRecord("1 2 3 4 " + std::string(128, 'h') + "\n"));
}

TEST(LockRecord, NamesALiveProcessOnlyWithItsStartTimeOnThisBootOfThisHost) {
  const ProcessIdentity here = OwnProcess();
  const ProcessIdentity other = testing::AnotherLiveProcess();
  ASSERT_FALSE(other.started.empty());
  auto changed = [](ProcessIdentity p, auto change) {
    change(p);
    return p;
  };
  struct Case {
    const char* name;
    ProcessIdentity named;
    bool live;
  };
  const Case cases[] = {
      {"this process", here, true},
      {"another live process", other, true},
      {"pid 1 with another start time",
       changed(other,
               [](ProcessIdentity& p) {
                 p = {1, "999999999999", p.bootId, p.host};
               }),
       false},
      {"a process that ended", changed(other, [](ProcessIdentity& p) { p.pid = int64_t{1} << 30; }),
       false},
      {"no start time", changed(other, [](ProcessIdentity& p) { p.started.clear(); }), false},
      {"another host", changed(other, [](ProcessIdentity& p) { p.host += "x"; }), false},
      {"an earlier boot", changed(other, [](ProcessIdentity& p) { p.bootId = "00000000-0000"; }),
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NamesLiveProcess(RecordOf(c.named, 0), here), c.live) << c.name;
  EXPECT_FALSE(NamesLiveProcess(*ParseLockRecord(std::to_string(other.pid) + " 0\n"), here));
}

TEST(ScanPacer, SearchesASmallDirectoryEverySecondAndALargeOneOnlyWhenItMayHaveChanged) {
  constexpr int64_t S = 1000000000;
  const int64_t start = int64_t{1773000000} * S;  // wall clock
  auto look = [&](int64_t mtimeAgo, int64_t second) {
    // The directory changed `mtimeAgo` seconds before this look, `second`
    // seconds after the first one.
    DirectoryLook l;
    l.wallNs = start + second * S;
    l.mtimeNs = l.wallNs - mtimeAgo * S;
    l.steadyNs = second * S;
    return l;
  };
  ScanPacer small;
  EXPECT_TRUE(small.Due(look(100, 0)));  // never searched yet
  small.Searched(look(100, 0), ScanPacer::SMALL_DIRECTORY);
  EXPECT_TRUE(small.Due(look(101, 1)));

  ScanPacer large;
  DirectoryLook first = look(100, 0);
  large.Searched(first, 200000);
  DirectoryLook same = first;
  same.wallNs += S;
  same.steadyNs += S;
  EXPECT_FALSE(large.Due(same));  // unchanged, long ago
  DirectoryLook changed = same;
  changed.mtimeNs += S;
  EXPECT_TRUE(large.Due(changed));  // another program added a file
  // A change within the last seconds: searched every second while it is
  // recent, since a second change in the same tick would not show.
  ScanPacer recent;
  DirectoryLook fresh = look(1, 0);
  recent.Searched(fresh, 200000);
  DirectoryLook later = fresh;
  later.wallNs += S;
  later.steadyNs += S;
  EXPECT_TRUE(recent.Due(later));
  later.wallNs += 5 * S;
  later.steadyNs += 5 * S;
  EXPECT_FALSE(recent.Due(later));
  // A clock that lags on a network share: a time in the future is recent too.
  ScanPacer lagging;
  DirectoryLook ahead = look(-2, 0);
  lagging.Searched(ahead, 200000);
  DirectoryLook next = ahead;
  next.wallNs += S;
  next.steadyNs += S;
  EXPECT_TRUE(lagging.Due(next));
  // At least once a minute whatever the times say.
  DirectoryLook minute = same;
  minute.steadyNs = first.steadyNs + ScanPacer::LONGEST_GAP_NS - 1;
  EXPECT_FALSE(large.Due(minute));
  minute.steadyNs += 1;
  EXPECT_TRUE(large.Due(minute));
}

}  // namespace
}  // namespace zv
