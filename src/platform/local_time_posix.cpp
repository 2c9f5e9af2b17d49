#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/local_time.h"

namespace zv {

bool LocalTimeAt(time_t when, tm& local, int64_t& utcOffset) {
  if (!localtime_r(&when, &local)) return false;
  utcOffset = local.tm_gmtoff;
  return true;
}

bool ZoneFileFound(std::string_view name) {
  if (name.empty()) return false;
  std::string path(name);
  if (name[0] != '/') {
    const char* dir = std::getenv("TZDIR");
    path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + path;
  }
  // A zone file begins with "TZif"; anything else is not taken for one.
  size_t size = 0;
  FileFailure unreadable;  // a zone that cannot be read is as good as missing
  // Against the process's directory, as the C library takes the name.
  const int fd = OpenRegularForReadingAt(AT_FDCWD, path, Symlinks::Follow, size, &unreadable);
  if (fd < 0) return false;
  char magic[4] = {};
  const bool found = ::read(fd, magic, sizeof magic) == 4 && std::string_view(magic, 4) == "TZif";
  ::close(fd);
  return found;
}

}  // namespace zv
