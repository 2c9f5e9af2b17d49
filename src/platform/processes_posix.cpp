#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

#include "platform/processes.h"

namespace zv {

namespace {

// The head of a file of /proc, which reports no size of its own: nothing when
// it cannot be opened or read.
std::optional<std::string> ReadProcFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0 || text.size() > 4096) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Field 22 of /proc/PID/stat, the start time in clock ticks since boot;
// nothing for a process that has ended (a zombie, or one being reaped).
std::optional<std::string> StartTimeInStat(std::string_view stat) {
  // The command's name comes second, in brackets, and may hold blanks and
  // brackets of its own: the fields are counted from the last ')'.
  const size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat.substr(close + 1);
  constexpr int STATE_FIELD = 3, START_FIELD = 22;
  int field = STATE_FIELD - 1;
  while (!rest.empty()) {
    const size_t from = rest.find_first_not_of(' ');
    if (from == std::string_view::npos) break;
    rest.remove_prefix(from);
    const size_t end = rest.find_first_of(" \n");
    const std::string_view value = rest.substr(0, end);
    ++field;
    if (field == STATE_FIELD && (value == "Z" || value == "X")) return std::nullopt;
    if (field == START_FIELD)
      return AllDigits(value) ? std::optional<std::string>(value) : std::nullopt;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  return std::nullopt;
}

}  // namespace

ProcessIdentity OwnProcess() {
  ProcessIdentity self;
  self.pid = ::getpid();
  if (std::optional<std::string> stat = ReadProcFile("/proc/self/stat"))
    self.started = StartTimeInStat(*stat).value_or("");
  if (std::optional<std::string> boot = ReadProcFile("/proc/sys/kernel/random/boot_id")) {
    while (!boot->empty() && boot->back() == '\n') boot->pop_back();
    bool plain = !boot->empty();
    for (char c : *boot)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) plain = false;
    if (plain) self.bootId = *boot;
  }
  char host[HOST_NAME_MAX + 2] = {};
  if (::gethostname(host, sizeof host - 1) == 0) self.host = host;
  return self;
}

std::optional<std::string> ProcessStartTime(int64_t pid) {
  if (pid <= 0 || pid > INT32_MAX) return std::nullopt;
  std::optional<std::string> stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return std::nullopt;
  return StartTimeInStat(*stat);
}

}  // namespace zv
