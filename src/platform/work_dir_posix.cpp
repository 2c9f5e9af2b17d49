// POSIX: the directory held open on a descriptor, which follows it when it
// is renamed, as a current directory does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/files.h"
#include "platform/work_dir.h"

namespace zv {

namespace {

#ifdef O_PATH
// Search permission is all a current directory needs; a handle needs no
// more. Reading the directory's entries opens it anew.
constexpr int DIRECTORY_FLAGS = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int DIRECTORY_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

int OpenRetrying(int at, const char* path) {
  int fd;
  do {
    fd = ::openat(at, path, DIRECTORY_FLAGS);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::optional<WorkDir> WorkDir::Open(const std::string& path, std::string shownName,
                                     FileFailure* failure) {
  const int named = OpenRetrying(AT_FDCWD, path.c_str());
  // "." looked up in it: refused, as changing into it would be, where this
  // user may not search the directory, which a handle alone does not need.
  const int fd = named < 0 ? -1 : OpenRetrying(named, ".");
  const int err = errno;
  if (named >= 0) ::close(named);
  if (fd < 0) {
    *failure = ErrnoFailure(path, err);
    return std::nullopt;
  }
  WorkDir dir;
  dir.fd_ = fd;
  dir.shownName_ = std::move(shownName);
  if (char* full = ::realpath(path.c_str(), nullptr)) {
    dir.fullPath_ = full;
    std::free(full);
  }
  return dir;
}

WorkDir::~WorkDir() {
  if (fd_ >= 0) ::close(fd_);
}

WorkDir::WorkDir(WorkDir&& other) noexcept
    : fullPath_(std::move(other.fullPath_)),
      shownName_(std::move(other.shownName_)),
      fd_(std::exchange(other.fd_, -1)) {}

WorkDir& WorkDir::operator=(WorkDir&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    fullPath_ = std::move(other.fullPath_);
    shownName_ = std::move(other.shownName_);
  }
  return *this;
}

bool WorkDir::Removed() const {
  // A removed directory keeps its inode while the descriptor holds it, with
  // no link left; a network share's server may instead have let the handle
  // go stale.
  struct stat st;
  if (::fstat(fd_, &st) != 0) return errno == ESTALE;
  return st.st_nlink == 0;
}

std::string WorkDir::SelfPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

}  // namespace zv
