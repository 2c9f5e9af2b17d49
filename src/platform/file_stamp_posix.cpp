// POSIX: fstatat against the working directory.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_stamp.h"
#include "platform/work_dir.h"

namespace zv {

namespace {

// Seconds scaled to nanoseconds plus the nanosecond part: 2 s and 5 ns give 2000000005.
int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

}  // namespace

FileStamp StampFile(const WorkDir& dir, const std::string& name) {
  FileStamp stamp;
  struct stat st {};
  // Looked at without following first, so that a dangling link still shows as a symlink even
  // though the next look fails.
  if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    stamp.symlink = true;
  // Followed now; on failure only error and symlink are filled in.
  if (::fstatat(dir.fd(), name.c_str(), &st, 0) != 0) {
    stamp.error = errno;
    return stamp;
  }
  stamp.exists = true;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<int64_t>(st.st_size);
  stamp.modifiedNs = Nanoseconds(st.st_mtim);
  stamp.changedNs = Nanoseconds(st.st_ctim);
  return stamp;
}

}  // namespace zv
