#include "support/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace zv {

namespace {

// Never the controlling terminal, never kept by programs the timer starts.
constexpr int kCommonFlags = O_NOCTTY | O_CLOEXEC;

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The failure for a file that is there but not a regular file.
void NoteNotRegular(std::string_view path, const struct stat& st) {
  if (S_ISDIR(st.st_mode))
    NoteFileFailure(path, EISDIR);
  else
    NoteFileFailure(path, std::string_view(NOT_REGULAR_REASON));
}

// Checks what the descriptor really is (the name may have been swapped
// between a look and the open); closes it when it is no regular file.
bool KeepIfRegular(int fd, std::string_view path, size_t* size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    NoteFileFailure(path, errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    NoteNotRegular(path, st);
    ::close(fd);
    return false;
  }
  if (size) *size = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  return true;
}

}  // namespace

int OpenRegularForReading(const std::string& path, Symlinks symlinks, size_t& size) {
  // A look first, so that a FIFO or a device is not even opened: opening
  // some devices does something by itself.
  struct stat st;
  int looked =
      symlinks == Symlinks::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (looked != 0) {
    NoteFileFailure(path, errno);
    return -1;
  }
  if (S_ISLNK(st.st_mode)) {
    NoteFileFailure(path, ELOOP);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    NoteNotRegular(path, st);
    return -1;
  }
  int flags = O_RDONLY | O_NONBLOCK | kCommonFlags;
  if (symlinks == Symlinks::Refuse) flags |= O_NOFOLLOW;
  int fd = OpenRetrying(path.c_str(), flags);
  if (fd < 0) {
    NoteFileFailure(path, errno);
    return -1;
  }
  if (!KeepIfRegular(fd, path, &size)) return -1;
  return fd;
}

std::optional<std::string> ReadRegularFile(const std::string& path, Symlinks symlinks) {
  size_t size = 0;
  int fd = OpenRegularForReading(path, symlinks, size);
  if (fd < 0) return std::nullopt;
  std::string out(size, '\0');
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, out.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      NoteFileFailure(path, errno);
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

int CreateNewFile(const std::string& path, int access) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    // A directory, or a file we may not remove: creating it anew cannot work.
    NoteFileFailure(path, errno);
    return -1;
  }
  int fd = OpenRetrying(path.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | kCommonFlags, 0666);
  if (fd < 0) NoteFileFailure(path, errno);
  return fd;
}

int OpenForAppend(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      NoteNotRegular(path, st);
      return -1;
    }
  }
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | kCommonFlags;
  int fd = OpenRetrying(path.c_str(), flags);
  if (fd < 0 && errno == ENOENT) {
    // Created only as a new file of its own: through a dangling symlink the
    // timer would create a file wherever the link points.
    fd = OpenRetrying(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    // Another run created it meanwhile: append to that one.
    if (fd < 0 && errno == EEXIST) fd = OpenRetrying(path.c_str(), flags);
  }
  if (fd < 0) {
    NoteFileFailure(path, errno);
    return -1;
  }
  if (!KeepIfRegular(fd, path, nullptr)) return -1;
  // Writes to a regular file never block; the flag only guarded the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> WhyNotAppendable(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::string(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) return std::string(NOT_REGULAR_REASON);
    // Opened and closed at once, without O_CREAT or O_TRUNC: nothing changes.
    int fd = OpenRetrying(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | kCommonFlags);
    if (fd < 0) return std::string(std::strerror(errno));
    ::close(fd);
    return std::nullopt;
  }
  if (errno != ENOENT) return std::string(std::strerror(errno));
  // A dangling symlink is not followed to create its target.
  if (::lstat(path.c_str(), &st) == 0) return std::string(std::strerror(ENOENT));
  // The open would create the file: its directory must exist and let us.
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (::stat(dir.c_str(), &st) != 0) return std::string(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return std::string(std::strerror(ENOTDIR));
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

LockResult LockFile(const std::string& path, int& lockFd) {
  lockFd = -1;
  // Read access is enough for a lock, and lets a timer lock a file that
  // another user's timer created in a shared directory.
  int fd =
      OpenRetrying(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | kCommonFlags, 0666);
  if (fd < 0) {
    NoteFileFailure(path, errno);
    return LockResult::Failed;
  }
  if (!KeepIfRegular(fd, path, nullptr)) return LockResult::Failed;
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return LockResult::Held;
    NoteFileFailure(path, err);
    return LockResult::Failed;
  }
  lockFd = fd;
  return LockResult::Locked;
}

void ReleaseLock(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool RemoveIfPresent(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  NoteFileFailure(path, errno);
  return false;
}

bool NameExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

bool LookAtCurrentDirectory(DirectoryLook& look) {
  struct stat st;
  if (::stat(".", &st) != 0) return false;
  auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  look.mtimeNs = ns(st.st_mtim);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  look.wallNs = ns(now);
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  look.steadyNs = ns(now);
  return true;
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
