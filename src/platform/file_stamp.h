#pragma once
// What a look at a file tells without opening it: enough to see that it was
// saved anew, whether renamed into place, rewritten, appended to, deleted or
// created. POSIX and Windows twins: file_stamp_posix.cpp, file_stamp_win.cpp.
#include <cstdint>
#include <string>

namespace zv {

class WorkDir;

struct FileStamp {
  bool exists = false;   // false also when the file cannot be looked at
  int error = 0;         // why not, when it cannot (the system's error number)
  bool symlink = false;  // the name is a symbolic link (the rest is its target's)
  // The file's identity: another file renamed into place has another one.
  // Windows: not told (0).
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;  // its data last written, on the file system's clock
  // Its data or its entry last changed (a rename, a new mode); Windows: the
  // last write, as there is no such time.
  int64_t changedNs = 0;

  bool operator==(const FileStamp&) const = default;
};

// The stamp of `name` in `dir`, a symbolic link followed.
FileStamp StampFile(const WorkDir& dir, const std::string& name);

}  // namespace zv
