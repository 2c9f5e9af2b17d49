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

std::optional<std::string> SystemZoneName() {
  // /etc/localtime is a link into the zone directory where the system
  // keeps it the usual way; Debian also writes the name to /etc/timezone.
  char target[4096];
  const ssize_t n = ::readlink("/etc/localtime", target, sizeof target - 1);
  if (n > 0) {
    const std::string path(target, static_cast<size_t>(n));
    constexpr std::string_view ZONES = "zoneinfo/";
    const size_t at = path.rfind(ZONES);
    if (at != std::string::npos && at + ZONES.size() < path.size())
      return path.substr(at + ZONES.size());
  }
  FileFailure unread;  // no name is no error: the zone is merely not named
  size_t size = 0;
  const int fd =
      OpenRegularForReadingAt(AT_FDCWD, "/etc/timezone", Symlinks::Follow, size, &unread);
  if (fd < 0) return std::nullopt;
  char text[256] = {};
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  std::string name(text, static_cast<size_t>(got));
  name = name.substr(0, name.find_first_of("\r\n"));
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace zv
