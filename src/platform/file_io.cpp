// The parts of the file primitives that are the same on every platform.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/work_dir.h"
#include "text/safe_text.h"

namespace zv {

std::string WorkDir::Shown(std::string_view path) const {
  // "/x", "\\x" and "C:..." do not depend on the working directory.
  const bool absolute =
      !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
  if (absolute || shownName_.empty()) return std::string(path);
  std::string shown = shownName_;
  if (shown.back() != '/') shown += '/';
  return shown + std::string(path);
}

FileFailure ErrnoFailure(std::string_view path, int err) {
  return FileFailure{std::string(path), std::strerror(err)};
}

std::optional<FileFailure> AsCause(const FileFailure& failure) {
  if (failure.path.empty()) return std::nullopt;
  return failure;
}

std::string FileFailureLine(const WorkDir& dir, const FileFailure& failure) {
  std::string line = "zvtimer: ";
  AppendSafeText(line, dir.Shown(failure.path));
  line += ": ";
  AppendSafeText(line, failure.reason);
  line += '\n';
  return line;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // At most 1 GiB at a time, as unsigned: what the Windows C library's
    // write takes.
    const auto n =
        ::write(fd, bytes.data(), static_cast<unsigned>(std::min<size_t>(bytes.size(), 1u << 30)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace zv
