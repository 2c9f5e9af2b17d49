#pragma once
// ZVWAIT.SEM tells other programs that the timer waits; a ZVABORT.<n> file
// from another program ends the wait with errorlevel n.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/work_dir.h"

namespace zv {

// false, with `failure` set, when the file cannot be created.
[[nodiscard]] bool CreateWaitSemaphore(const WorkDir& dir, FileFailure* failure);
// A failure to delete is ignored.
void DeleteWaitSemaphore(const WorkDir& dir);

// What the pacer sees of one look at a directory: its modification time and
// now, both on the wall clock's scale (Unix time in ns), and now on a clock
// that never jumps (ns).
struct DirectoryLook {
  int64_t mtimeNs = 0;
  int64_t wallNs = 0;
  int64_t steadyNs = 0;
};

// Paces the searches of a directory that another program may add a file
// to: a small directory is searched on every look, a large one only when
// its modification time changed, while that time is within a few seconds of
// now (two changes within the time's granularity show as one; a network
// share's times lag), and at least once a minute.
class ScanPacer {
 public:
  static constexpr size_t SMALL_DIRECTORY = 1000;
  static constexpr int64_t RECENT_NS = int64_t{3} * 1000000000;
  static constexpr int64_t LONGEST_GAP_NS = int64_t{60} * 1000000000;
  bool Due(const DirectoryLook& look) const;
  // After a search that began at `look` and read `entries` entries.
  void Searched(const DirectoryLook& look, size_t entries);

 private:
  bool searched_ = false;
  size_t entries_ = 0;
  int64_t mtimeNs_ = 0;
  int64_t steadyNs_ = 0;
};

struct AbortSemaphore {
  std::string name;      // as the directory search reported it
  int16_t value = 0;     // the errorlevel to end with: 0..255, or EXIT_ILLEGAL_SEMAPHORE
  bool illegal = false;  // the extension held no number in 0..255
};
// The first abort semaphore of `dir` in sorted name order;
// nothing when there is none. Finding is not deleting. `pacer` remembers the
// searches of one run: a large directory is read again only when it may have
// changed. The search is made at `wallNs` by the wall clock (Unix time in
// ns) and `steadyNs` by a clock that never jumps.
std::optional<AbortSemaphore> FindAbortSemaphore(const WorkDir& dir, ScanPacer& pacer,
                                                 int64_t wallNs, int64_t steadyNs);

// The abort semaphore a file of that name is: its value and whether it is
// illegal, as FindAbortSemaphore gives it.
AbortSemaphore AbortSemaphoreOfName(std::string name);

// Every name of `dir` that the abort semaphore's search matches, in its
// order, with what the name holds: only a regular file (or a link to one) is
// ever taken; a directory, a FIFO or a dangling link of that name is passed
// over.
struct AbortName {
  AbortSemaphore semaphore;
  NameKind kind = NameKind::Other;
};
std::vector<AbortName> AbortSemaphoreNames(const WorkDir& dir);

// Deletes the abort semaphore found; false when it is still there
// (`failure` set), which would end every later run at once as well.
[[nodiscard]] bool DeleteAbortSemaphore(const WorkDir& dir, const AbortSemaphore& found,
                                        FileFailure* failure);

// The lock file's record of the timer that holds the directory: its
// process id, the clock value when it took the lock, when its process
// started and on which boot of which host, so that a reader can tell a live
// timer from a process id that is stale or taken by another program since.
// Written as one line of LOCK_RECORD_SIZE bytes:
// "<pid> <since> <started> <boot id> <host>", blanks between the fields and
// filling the line to its end, "-" for a field the system does not tell.
// Records of earlier versions, "<pid> <since>", are read too: they name no
// live timer.
struct LockRecord {
  int64_t pid = 0;
  int64_t since = 0;    // clock value
  std::string started;  // empty where not known, and in an earlier record
  std::string bootId;   // likewise
  std::string host;     // as written: every byte but a printable one a '?'
};
constexpr size_t LOCK_RECORD_SIZE = 256;
// The record of `process`, which took the lock at the clock value `since`.
LockRecord RecordOf(const ProcessIdentity& process, int64_t since);
std::string FormatLockRecord(const LockRecord& record);
// Nothing for a file whose first line is no record.
std::optional<LockRecord> ParseLockRecord(std::string_view text);
// Whether `record` names a process that runs now on the host that `here`
// runs on: the same host name and boot, and a process of its id that
// started when the record says. A record without a start time names none.
bool NamesLiveProcess(const LockRecord& record, const ProcessIdentity& here);

// One timer per directory: exclusive locks on the working directory itself
// (where its file system can lock one) and on ZVTIMER.LCK in it, held until
// released or the lock is destroyed (or the process ends: a crashed timer's
// lock goes with its process). Held when another timer holds either.
// A lock can stay local to one path to the directory (a FUSE view without
// lock forwarding, a share whose clients do not share locks), so the record
// in ZVTIMER.LCK decides as well: a timer whose record another live timer
// has replaced gives the directory up. The record is written only into a
// lock file that is safe to write (WriteLockRecord).
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes the locks of `dir`, giving up any held before, then lets the
  // record decide: Held when it names another live timer; else this
  // timer's record is written (the clock value `now` for when), and read
  // back after the pause `settle`: a timer that started at the same moment
  // through another path and wrote after this one has the directory (the
  // last record written names the one timer that goes on). Failed, with
  // `failure` set, when ZVTIMER.LCK cannot be opened or locked.
  LockResult Take(const WorkDir& dir, int64_t now, FileFailure* failure, const LockPause& settle);
  bool Locked() const { return fd_ >= 0; }
  void Release();

  // Whether this timer is still the one of its directory, though
  // ZVTIMER.LCK may have been deleted or replaced meanwhile (where the
  // directory itself cannot be locked, a second timer would then lock a new
  // file). When the name no longer holds the locked file, the lock is taken
  // again on what it holds now, as Take takes it: Locked when this timer got
  // it, Held when another timer holds it (all locks are then given up, so
  // that the working files are left to that timer); Failed when nothing is
  // held. Without `always`, nothing is looked at unless the directory
  // changed since the last look. `dir` is the one Take was given.
  LockResult Keep(const WorkDir& dir, bool always);

  // Reads the record again, through a new open: Held, with all locks given
  // up, when it names another live timer; Locked when it does not; Failed
  // when nothing is held.
  LockResult CheckRecord(const WorkDir& dir);

 private:
  // With the locks held: the record decides, and is written.
  LockResult Claim(const WorkDir& dir);
  bool RecordNamesAnother(const WorkDir& dir) const;

  int fd_ = -1;           // ZVTIMER.LCK
  int directoryFd_ = -1;  // the directory itself
  // The directory's modification time when the lock file was last looked at.
  std::optional<int64_t> lookedAt_;
  ProcessIdentity self_;
  // What the lock file holds while this timer has it, for
  // `zvtimer --status` and for a second timer to read.
  std::string record_;
  LockPause settle_;
};

// What an abort semaphore's name without a number gives.
inline constexpr int16_t NO_ABORT_NUMBER = 999;

// The number at the start of the extension of an abort semaphore's name (an
// optional sign, then digits); NO_ABORT_NUMBER when there is none. Numbers far outside
// 0..255 stick at the int16 limits, so they stay illegal.
int16_t AbortNumberOfName(std::string_view name);

}  // namespace zv
