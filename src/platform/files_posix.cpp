#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/work_dir.h"

namespace zv {

namespace {

// Never the controlling terminal, never kept by programs the timer starts.
constexpr int COMMON_FLAGS = O_NOCTTY | O_CLOEXEC;

int OpenRetrying(int at, const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(at, path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The failure of a file that is there but not a regular file.
FileFailure NotRegular(std::string_view path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return ErrnoFailure(path, EISDIR);
  return FileFailure{std::string(path), NOT_REGULAR_REASON};
}

// Checks what the descriptor really is (the name may have been swapped
// between a look and the open); closes it when it is no regular file.
bool KeepIfRegular(int fd, std::string_view path, size_t* size, FileFailure* failure) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *failure = ErrnoFailure(path, errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *failure = NotRegular(path, st);
    ::close(fd);
    return false;
  }
  if (size) *size = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  return true;
}

}  // namespace

int OpenRegularForReadingAt(int at, const std::string& path, Symlinks symlinks, size_t& size,
                            FileFailure* failure) {
  // A look first, so that a FIFO or a device is not even opened: opening
  // some devices does something by itself.
  struct stat st;
  const int looked =
      ::fstatat(at, path.c_str(), &st, symlinks == Symlinks::Follow ? 0 : AT_SYMLINK_NOFOLLOW);
  if (looked != 0) {
    *failure = ErrnoFailure(path, errno);
    return -1;
  }
  if (S_ISLNK(st.st_mode)) {
    *failure = ErrnoFailure(path, ELOOP);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *failure = NotRegular(path, st);
    return -1;
  }
  int flags = O_RDONLY | O_NONBLOCK | COMMON_FLAGS;
  if (symlinks == Symlinks::Refuse) flags |= O_NOFOLLOW;
  int fd = OpenRetrying(at, path.c_str(), flags);
  if (fd < 0) {
    *failure = ErrnoFailure(path, errno);
    return -1;
  }
  if (!KeepIfRegular(fd, path, &size, failure)) return -1;
  return fd;
}

int OpenRegularForReading(const WorkDir& dir, const std::string& path, Symlinks symlinks,
                          size_t& size, FileFailure* failure) {
  return OpenRegularForReadingAt(dir.fd(), path, symlinks, size, failure);
}

namespace {

// Reads at most `size` bytes from the start of the file open on `fd`, then
// closes it; a file that shrinks meanwhile gives what it still holds.
std::optional<std::string> ReadAndClose(int fd, size_t size, const std::string& path,
                                        FileFailure* failure) {
  std::string out(size, '\0');
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, out.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *failure = ErrnoFailure(path, errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;  // shrunk meanwhile
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return out;
}

}  // namespace

std::optional<std::string> ReadRegularFile(const WorkDir& dir, const std::string& path,
                                           Symlinks symlinks, FileFailure* failure) {
  size_t size = 0;
  int fd = OpenRegularForReading(dir, path, symlinks, size, failure);
  if (fd < 0) return std::nullopt;
  return ReadAndClose(fd, size, path, failure);
}

int CreateNewFile(const WorkDir& dir, const std::string& path, int access, FileFailure* failure) {
  if (::unlinkat(dir.fd(), path.c_str(), 0) != 0 && errno != ENOENT) {
    // A directory, or a file we may not remove: creating it anew cannot work.
    *failure = ErrnoFailure(path, errno);
    return -1;
  }
  int fd = OpenRetrying(dir.fd(), path.c_str(),
                        access | O_CREAT | O_EXCL | O_NOFOLLOW | COMMON_FLAGS, 0666);
  if (fd < 0) *failure = ErrnoFailure(path, errno);
  return fd;
}

namespace {

constexpr int APPEND_FLAGS = O_WRONLY | O_APPEND | O_NONBLOCK | COMMON_FLAGS;
// As many links as the system itself follows in one path.
constexpr int MAX_LINKS = 40;

#ifdef O_PATH
// A handle on a directory or a link itself, needing no read permission.
constexpr int HANDLE_FLAGS = O_PATH | O_CLOEXEC;
#else
constexpr int HANDLE_FLAGS = O_RDONLY | O_CLOEXEC;
#endif

// Whether users other than the directory's owner may add, remove or rename
// its entries: then a name in it may have been put there by any of them.
bool OthersMayWrite(const struct stat& dir) { return (dir.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

bool OwnedByUsOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

// Why a symbolic link held by the directory `dir` may not be followed:
// another user may have put it there. A link of this user or root is
// trusted, and so is any link in a directory of this user or root that no
// one else may write. Otherwise another user's link at `logs` could send a
// root timer's log into a directory only root may write.
std::optional<std::string> WhyNotFollowed(const struct stat& dir, const struct stat& link) {
  if (OwnedByUsOrRoot(link)) return std::nullopt;
  if (OthersMayWrite(dir)) return "Symbolic link of another user in a directory others can write";
  if (!OwnedByUsOrRoot(dir)) return "Symbolic link of another user in a directory of another user";
  return std::nullopt;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Reset(-1); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The target a symlink held by `dir` names, taken from the link itself, so
// that a link swapped in after the look cannot supply it. Empty on failure.
std::string LinkTarget(int dirFd, const std::string& name, const struct stat& looked) {
  std::vector<char> buf(static_cast<size_t>(looked.st_size > 0 ? looked.st_size : 0) + 256);
#ifdef O_PATH
  Fd link(::openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (link.get() < 0 || ::fstat(link.get(), &st) != 0 || st.st_ino != looked.st_ino ||
      st.st_dev != looked.st_dev)
    return {};
  ssize_t n = ::readlinkat(link.get(), "", buf.data(), buf.size());
#else
  ssize_t n = ::readlinkat(dirFd, name.c_str(), buf.data(), buf.size());
#endif
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

// The names of `path` in order, without empty ones and ".".
std::vector<std::string> PathNames(std::string_view path) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view name = path.substr(i, j - i);
    if (!name.empty() && name != ".") names.emplace_back(name);
    i = j + 1;
  }
  return names;
}

// `name` in the directory shown as `dir` ("" for the starting directory).
std::string NameIn(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Opens the file of an append to `path`, taken from the directory `at` (an
// absolute path from the root), one name at a time, never letting the
// system follow a link: each symbolic link met on the way, in a directory
// or at the file itself, is judged in the directory that holds it
// (WhyNotFollowed) and its target walked in its place. The file must be a
// regular file with one hard link and, in a directory others can write,
// this user's or root's. A missing file is created as a new file, never
// through a link (a dangling link is refused); without `create` the walk
// stops there instead and `failure` stays empty when it could be created.
// -1 with `failure` set when the file is refused or cannot be opened: its
// path is the refused link's, or else `path`.
int OpenAppendTarget(int at, const std::string& path, bool create, FileFailure& failure) {
  failure = {};
  auto fail = [&](const std::string& where, std::string why) {
    failure = FileFailure{where, std::move(why)};
    return -1;
  };
  const bool absolute = !path.empty() && path[0] == '/';
  Fd dir(OpenRetrying(at, absolute ? "/" : ".", HANDLE_FLAGS | O_DIRECTORY));
  if (dir.get() < 0) return fail(path, std::strerror(errno));
  std::string dirName = absolute ? "/" : "";  // the directory as messages name it
  std::vector<std::string> rest = PathNames(path);
  std::reverse(rest.begin(), rest.end());  // the next name at the back
  // Whether the file's own name came from a link's target.
  bool throughLink = false;
  // Links followed and names looked at again after a change: as many as
  // the system itself follows in one path.
  int hops = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.back());
    rest.pop_back();
    const bool last = rest.empty();
    const std::string named = NameIn(dirName, name);
    auto again = [&] {
      rest.push_back(name);
      return ++hops <= MAX_LINKS;
    };
    if (name == "..") {  // never a link
      dir.Reset(OpenRetrying(dir.get(), "..", HANDLE_FLAGS | O_DIRECTORY));
      if (dir.get() < 0) return fail(path, std::strerror(errno));
      dirName = named;
      continue;
    }
    struct stat dirSt, st;
    if (::fstat(dir.get(), &dirSt) != 0) return fail(path, std::strerror(errno));
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !last) return fail(path, std::strerror(errno));
      // Through a dangling link the file would be created wherever the link
      // points.
      if (throughLink) return fail(path, std::strerror(ENOENT));
      if (!create) {
        if (::faccessat(dir.get(), ".", W_OK | X_OK, 0) != 0)
          return fail(path, std::strerror(errno));
        return -1;
      }
      int fd;
      do {
        fd = ::openat(dir.get(), name.c_str(), APPEND_FLAGS | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
      } while (fd < 0 && errno == EINTR);
      if (fd >= 0) return fd;
      if (errno == EEXIST && again()) continue;  // created meanwhile: look at it anew
      return fail(path, std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) {
      if (std::optional<std::string> why = WhyNotFollowed(dirSt, st)) return fail(named, *why);
      std::string target = LinkTarget(dir.get(), name, st);
      if (target.empty()) {  // changed meanwhile: look at it anew
        if (again()) continue;
        return fail(path, std::strerror(ELOOP));
      }
      if (++hops > MAX_LINKS) return fail(path, std::strerror(ELOOP));
      if (target[0] == '/') {
        dir.Reset(OpenRetrying(dir.get(), "/", HANDLE_FLAGS | O_DIRECTORY));
        if (dir.get() < 0) return fail(path, std::strerror(errno));
        dirName = "/";
      }
      std::vector<std::string> names = PathNames(target);
      rest.insert(rest.end(), names.rbegin(), names.rend());
      throughLink = throughLink || last;
      // A link to "/" or "." leaves no name: the file would be a directory.
      if (rest.empty()) return fail(path, std::strerror(EISDIR));
      continue;
    }
    if (!last) {
      // Judged by what was opened, not by the look before: a link swapped
      // in meanwhile is looked at anew.
      Fd next(OpenRetrying(dir.get(), name.c_str(), HANDLE_FLAGS | O_NOFOLLOW));
      struct stat nextSt;
      if (next.get() < 0 || ::fstat(next.get(), &nextSt) != 0) {
        if (errno == ELOOP && again()) continue;
        return fail(path, std::strerror(errno));
      }
      if (S_ISLNK(nextSt.st_mode)) {
        if (again()) continue;
        return fail(path, std::strerror(ELOOP));
      }
      if (!S_ISDIR(nextSt.st_mode)) return fail(path, std::strerror(ENOTDIR));
      dir.Reset(next.Release());
      dirName = named;
      continue;
    }
    if (S_ISDIR(st.st_mode)) return fail(path, std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) return fail(path, NOT_REGULAR_REASON);
    int fd;
    do {
      fd = ::openat(dir.get(), name.c_str(), APPEND_FLAGS | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == ELOOP && again()) continue;  // a link swapped in after the look
      return fail(path, std::strerror(errno));
    }
    // Judged by what was opened, not by the look before.
    std::string why;
    if (::fstat(fd, &st) != 0) {
      why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
      why = NOT_REGULAR_REASON;
    } else if (st.st_nlink != 1) {
      // Another name of the same file may lie anywhere on the file system.
      why = "More than one hard link";
    } else if (OthersMayWrite(dirSt) && !OwnedByUsOrRoot(st)) {
      why = "File of another user in a directory others can write";
    } else {
      return fd;
    }
    ::close(fd);
    return fail(path, why);
  }
  // Nothing but "." and ".." named: a directory.
  return fail(path, std::strerror(EISDIR));
}

}  // namespace

int OpenForAppend(const WorkDir& dir, const std::string& path, FileFailure* failure) {
  int fd = OpenAppendTarget(dir.fd(), path, /*create=*/true, *failure);
  if (fd < 0) return -1;
  // Writes to a regular file never block; the flag only guarded the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<FileFailure> WhyNotAppendable(const WorkDir& dir, const std::string& path) {
  FileFailure failure;
  // Opened and closed at once, without O_CREAT or O_TRUNC: nothing changes.
  int fd = OpenAppendTarget(dir.fd(), path, /*create=*/false, failure);
  if (fd >= 0) {
    ::close(fd);
    return std::nullopt;
  }
  return AsCause(failure);
}

namespace {

int FlockRetrying(int fd, int operation) {
  int r;
  do {
    r = ::flock(fd, operation);
  } while (r != 0 && errno == EINTR);
  return r;
}

// An exclusive lock on the open file. Where only shared locks are held (a
// look by ProbeLock, which lasts an instant), it is tried again for up to a
// second; an exclusive lock (a timer's) makes it Held at once. Failed with
// the errno left as the lock's.
LockResult TakeLock(int fd, const LockPause& pause) {
  for (int tried = 0;; ++tried) {
    if (FlockRetrying(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::Locked;
    if (errno != EWOULDBLOCK) return LockResult::Failed;
    if (tried == LOCK_TRIES || FlockRetrying(fd, LOCK_SH | LOCK_NB) != 0) return LockResult::Held;
    FlockRetrying(fd, LOCK_UN);
    pause();
  }
}

}  // namespace

void SleepLockPause() {
  const timespec pause{0, LOCK_PAUSE_MS * 1000000L};
  ::nanosleep(&pause, nullptr);
}

void SleepRecordSettle() {
  const timespec pause{0, RECORD_SETTLE_MS * 1000000L};
  ::nanosleep(&pause, nullptr);
}

LockResult LockFile(const WorkDir& dir, const std::string& path, int& lockFd, FileFailure* failure,
                    const LockPause& pause) {
  lockFd = -1;
  // Written to where this user may: on NFS, flock is a write lock, which
  // needs a file open for writing. Read access is enough elsewhere, and
  // lets a timer lock a file that another user's timer created in a shared
  // directory.
  const int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | COMMON_FLAGS;
  int fd = OpenRetrying(dir.fd(), path.c_str(), O_RDWR | flags, 0666);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
    fd = OpenRetrying(dir.fd(), path.c_str(), O_RDONLY | flags, 0666);
  if (fd < 0) {
    *failure = ErrnoFailure(path, errno);
    return LockResult::Failed;
  }
  if (!KeepIfRegular(fd, path, nullptr, failure)) return LockResult::Failed;
  const LockResult result = TakeLock(fd, pause);
  if (result == LockResult::Failed) *failure = ErrnoFailure(path, errno);
  if (result != LockResult::Locked) {
    ::close(fd);
    return result;
  }
  lockFd = fd;
  return LockResult::Locked;
}

LockResult LockDirectory(const WorkDir& dir, int& dirFd, const LockPause& pause) {
  dirFd = -1;
  // A descriptor of its own: the lock belongs to an open of the directory.
  int fd = OpenRetrying(dir.fd(), ".", O_RDONLY | O_DIRECTORY | COMMON_FLAGS);
  if (fd < 0) return LockResult::Failed;
  const LockResult result = TakeLock(fd, pause);
  if (result != LockResult::Locked) {
    ::close(fd);
    return result;
  }
  dirFd = fd;
  return LockResult::Locked;
}

bool NamesOpenFile(const WorkDir& dir, const std::string& path, int fd) {
  struct stat named, opened;
  if (::fstatat(dir.fd(), path.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::fstat(fd, &opened) != 0)
    return false;
  return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

void ReleaseLock(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

LockProbe ProbeLock(const WorkDir& dir, const std::string& path, FileFailure* failure) {
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | COMMON_FLAGS;
  const int fd = OpenRetrying(dir.fd(), path.c_str(), path == "." ? flags | O_DIRECTORY : flags);
  if (fd < 0) {
    if (errno == ENOENT) return LockProbe::Free;
    *failure = ErrnoFailure(path, errno);
    return LockProbe::Failed;
  }
  if (path != "." && !KeepIfRegular(fd, path, nullptr, failure)) return LockProbe::Failed;
  LockProbe probe = LockProbe::Free;
  if (FlockRetrying(fd, LOCK_SH | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      probe = LockProbe::Held;
    } else {
      *failure = ErrnoFailure(path, errno);
      probe = LockProbe::Failed;
    }
  }
  ::close(fd);  // gives the shared lock up at once
  return probe;
}

bool WriteLockRecord(int fd, std::string_view record) {
  // A hard link planted in the lock file's place would have the record
  // written into the file it shares its contents with.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return false;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
  if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return false;
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t n =
        ::pwrite(fd, record.data() + done, record.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  if (st.st_size > static_cast<off_t>(record.size()))
    return ::ftruncate(fd, static_cast<off_t>(record.size())) == 0;
  return true;
}

std::optional<std::string> ReadFreshly(const WorkDir& dir, const std::string& path, size_t limit,
                                       FileFailure* failure) {
  size_t size = 0;
  const int fd = OpenRegularForReading(dir, path, Symlinks::Refuse, size, failure);
  if (fd < 0) return std::nullopt;
  // A read stops at the size the system holds for the file, which FUSE and
  // NFS may keep from before another client wrote it.
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &sx) == 0 &&
      (sx.stx_mask & STATX_SIZE))
    size = static_cast<size_t>(sx.stx_size);
  return ReadAndClose(fd, std::min(size, limit), path, failure);
}

int64_t OwnProcessId() { return ::getpid(); }

bool RemoveIfPresent(const WorkDir& dir, const std::string& path, FileFailure* failure) {
  if (::unlinkat(dir.fd(), path.c_str(), 0) == 0 || errno == ENOENT) return true;
  *failure = ErrnoFailure(path, errno);
  return false;
}

bool NameExists(const WorkDir& dir, const std::string& path) {
  struct stat st;
  return ::fstatat(dir.fd(), path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

std::optional<std::string> WhyDirectoryNotWritable(const WorkDir& dir) {
  // A look by the effective IDs, as the kernel would judge a create; a
  // read-only file system says so too.
  if (::faccessat(dir.fd(), ".", W_OK | X_OK, AT_EACCESS) == 0) return std::nullopt;
  return std::string(std::strerror(errno));
}

std::optional<int64_t> DirectoryModified(const WorkDir& dir) {
  struct stat st;
  if (::fstat(dir.fd(), &st) != 0) return std::nullopt;
  return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

void OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one.
    int got = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (got >= 0 && got != fd) ::close(got);
  }
}

}  // namespace zv
