// Windows: the attributes of the file a name gives, without opening it.
#include "platform/file_stamp.h"
#include "platform/wide_paths.h"
#include "platform/windows.h"
#include "platform/work_dir.h"

namespace zv {

namespace {

// FILETIME's two 32-bit halves joined into a count of 100 ns ticks: high 1, low 0 is 2^32 ticks,
// 429496729600 ns, counted from FILETIME's origin, not the Unix epoch.
int64_t Nanoseconds(const FILETIME& t) {
  return static_cast<int64_t>((uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime) * 100);
}

}  // namespace

FileStamp StampFile(const WorkDir& dir, const std::string& name) {
  FileStamp stamp;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WidePath(dir.Join(name)).c_str(), GetFileExInfoStandard, &data)) {
    stamp.error = static_cast<int>(GetLastError());
    return stamp;
  }
  stamp.exists = true;
  // Set by any reparse point, a junction too.
  stamp.symlink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  stamp.size = static_cast<int64_t>(uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow);
  stamp.modifiedNs = Nanoseconds(data.ftLastWriteTime);
  // Device and inode stay 0, so a file renamed into place shows only by its size or write time.
  stamp.changedNs = stamp.modifiedNs;
  return stamp;
}

}  // namespace zv
