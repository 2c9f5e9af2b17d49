#pragma once
// Opening files that someone else may have put in the way. Files read must be
// regular files and are read no further than the size they report; files the
// timer creates in the working directory are always new regular files of its
// own, never a file a symlink points at. A function that can fail takes a
// `FileFailure* failure` (never null) and fills it in when it fails, with
// the file's name and the system's reason, so that an error exit can say
// why.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

class WorkDir;

struct FileFailure {
  std::string path;
  std::string reason;  // "No space left on device", "Not a regular file", ...
};

// The failure of `path` with errno `err`, the reason as the system words it.
FileFailure ErrnoFailure(std::string_view path, int err);
// The failure as the cause of an error to name; nothing while it names no
// file (a function that failed without a file operation failing leaves it
// empty).
std::optional<FileFailure> AsCause(const FileFailure& failure);
// "zvtimer: PATH: reason\n", the line stderr gets for a failure of a file
// of `dir`, the path as `dir` shows it; shown safely (SafeText), since a
// directory or a file name may hold any byte.
std::string FileFailureLine(const WorkDir& dir, const FileFailure& failure);

constexpr char NOT_REGULAR_REASON[] = "Not a regular file";

// Writes all of `bytes` to the descriptor; false with errno set when it
// cannot (EIO for a write that wrote nothing).
bool WriteAllBytes(int fd, std::string_view bytes);

enum class Symlinks { Follow, Refuse };

// Every function below that takes a WorkDir takes a relative `path`
// against that directory (an absolute one as it is) and names `path` as
// given in a failure.

// Opens `path` for reading without blocking (a FIFO or a device in its place
// must not hang the run) and only when it is a regular file. Returns the
// descriptor and the file's size, or -1 with `failure` set.
#ifndef _WIN32
// `at` is a directory descriptor or AT_FDCWD: files outside any working
// directory (the C library's zone files) are read against the process's.
int OpenRegularForReadingAt(int at, const std::string& path, Symlinks symlinks, size_t& size,
                            FileFailure* failure);
#endif
int OpenRegularForReading(const WorkDir& dir, const std::string& path, Symlinks symlinks,
                          size_t& size, FileFailure* failure);

// The whole content of a regular file, at most the size it reports when
// opened: a file that grows meanwhile cannot make the read endless.
std::optional<std::string> ReadRegularFile(const WorkDir& dir, const std::string& path,
                                           Symlinks symlinks, FileFailure* failure);

// Removes whatever `path` names and creates a new, empty regular file of that
// name, never following a symlink and never opening a file that exists:
// whoever put a link there cannot make the timer write into its target.
// `access` is O_WRONLY or O_RDWR. Returns the descriptor or -1 (`failure`
// set).
int CreateNewFile(const WorkDir& dir, const std::string& path, int access, FileFailure* failure);

// Opens `path` for appending, creating it when missing. It may be a symlink
// to a regular file; a FIFO, a device, a directory or a dangling symlink is
// refused. On POSIX the path is walked one name at a time, and a symbolic
// link met anywhere on it is followed only when it is this user's or root's,
// or the directory holding it is and lets no one else write: a refused link
// is the failure's path. Returns the descriptor or -1 (`failure` set).
int OpenForAppend(const WorkDir& dir, const std::string& path, FileFailure* failure);
// Why OpenForAppend would fail on `path`, found the same way without
// writing to it or creating it; nothing when it would succeed.
std::optional<FileFailure> WhyNotAppendable(const WorkDir& dir, const std::string& path);

// Takes an exclusive lock on `path` (created when missing, never through a
// symlink), held while the descriptor `fd` stays open. Locked, Held when
// another process holds it, Failed when the file cannot be opened or locked
// (`failure` set); fd is -1 unless Locked. The file is opened for writing where this
// user may: a network file system may lock only a file open for writing.
// A lock held only for a look (ProbeLock) is waited for, up to a second.
enum class LockResult { Locked, Held, Failed };
// The pause between two tries at a lock held for a look, and how many tries
// make the second a look may last. Tests pass a pause of their own, which
// ends the look instead of sleeping.
constexpr int LOCK_PAUSE_MS = 10;
constexpr int LOCK_TRIES = 1000 / LOCK_PAUSE_MS;
using LockPause = std::function<void()>;
void SleepLockPause();
LockResult LockFile(const WorkDir& dir, const std::string& path, int& fd, FileFailure* failure,
                    const LockPause& pause = SleepLockPause);
// Takes an exclusive lock on the directory itself, held while `fd`
// stays open. A lock file can be deleted or replaced under its holder; the
// directory cannot. Failed (no reason given) where directories cannot be locked,
// as on a network file system; fd is -1 unless Locked.
LockResult LockDirectory(const WorkDir& dir, int& fd, const LockPause& pause = SleepLockPause);
// Whether a lock record can be read while its timer runs, and so decide
// between timers whose locks do not meet (two paths to one directory on a
// file system that keeps locks to each path, such as a FUSE view). Not on
// Windows, where the lock file, open without sharing, keeps every other
// open out through any path.
#ifdef _WIN32
constexpr bool LOCK_RECORD_DECIDES = false;
#else
constexpr bool LOCK_RECORD_DECIDES = true;
#endif
// The pause between a timer writing its lock record and reading the record
// back: far longer than another timer takes between its own read and write
// of it (a few system calls), so that of two timers that read it at once,
// the one that wrote first sees the other's record and yields.
constexpr int RECORD_SETTLE_MS = 200;
void SleepRecordSettle();
// Whether `path` (not followed when a symlink) still names the file open on
// `fd`.
bool NamesOpenFile(const WorkDir& dir, const std::string& path, int fd);
// Closes the descriptor (giving the lock up) and sets it to -1.
void ReleaseLock(int& fd);

// Whether a process holds the lock that LockFile (or, for ".",
// LockDirectory) takes on `path`: looked at with a shared lock held
// for an instant, which a timer starting meanwhile waits for. Nothing is
// created or written; a missing file is Free. Failed (`failure` set) when
// `path` cannot be looked at, or where such a lock cannot be taken.
enum class LockProbe { Free, Held, Failed };
LockProbe ProbeLock(const WorkDir& dir, const std::string& path, FileFailure* failure);
// Writes `record` over the start of the locked file open on `fd`, in one
// write and without emptying the file first, so that a reader sees the
// earlier record or this one, never an empty or half one; what lay beyond
// it is cut off afterwards. Written only where the file is safe to write:
// a regular file with one link (no hard link shares its contents with
// another name), owned by this user or root. False when nothing was
// written: such a file, one open for reading only, or a write that failed.
bool WriteLockRecord(int fd, std::string_view record);
// What `path` holds now, at most `limit` bytes, read through a descriptor
// of its own and with its size asked of the file system afresh: a network
// or FUSE file system may answer an open descriptor, or a size, from what
// it cached. Only a regular file, never through a symlink; nothing, with
// `failure` set, when it cannot be read (on Windows, while a timer holds it).
std::optional<std::string> ReadFreshly(const WorkDir& dir, const std::string& path, size_t limit,
                                       FileFailure* failure);
// This process's id.
int64_t OwnProcessId();

// Deletes `path`; true when it is gone, also when it was not there; false
// with `failure` set when it stays.
bool RemoveIfPresent(const WorkDir& dir, const std::string& path, FileFailure* failure);

// Whether a directory entry of that name exists (a dangling symlink too).
bool NameExists(const WorkDir& dir, const std::string& path);

// Why this process could not create and remove names in the working
// directory (its effective user and groups, as a run would), found without
// creating anything; nothing when it could. The Windows twin cannot tell
// without writing, and says nothing.
std::optional<std::string> WhyDirectoryNotWritable(const WorkDir& dir);

// When the directory was last modified, as Unix time in nanoseconds (the
// wall clock's scale); nothing when it cannot be looked at.
std::optional<int64_t> DirectoryModified(const WorkDir& dir);

// Descriptors 0, 1 and 2 that are closed get /dev/null, so that no file the
// program opens later takes their place and receives what is meant for them.
void OpenStandardDescriptors();

}  // namespace zv
