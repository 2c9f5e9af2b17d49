#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/service_manager.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ScratchDir;

// The service manager's end: a datagram socket bound to `name` ("@..." in
// the abstract namespace), as NOTIFY_SOCKET would name it.
class Listener {
 public:
  explicit Listener(const std::string& name) : fd_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name[0] == '@') address.sun_path[0] = '\0';
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  }
  ~Listener() { close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  bool bound() const { return bound_; }
  // The next datagram, or "(none)" when none comes within a second.
  std::string Receive() const {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 1000) != 1) return "(none)";
    char buf[4096];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    return n < 0 ? "(error)" : std::string(buf, static_cast<size_t>(n));
  }

 private:
  int fd_;
  bool bound_ = false;
};

int OpenDescriptors() {
  int n = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (readdir(fds) != nullptr) ++n;
  closedir(fds);
  return n;
}

TEST(ServiceManager, ANoticeIsOneDatagramToAPathOrAnAbstractSocketAndLeavesNothingOpen) {
  ScratchDir dir;
  const std::string names[] = {dir / "notify", "@zvtest-notify-" + std::to_string(getpid())};
  for (const std::string& name : names) {
    Listener manager(name);
    ASSERT_TRUE(manager.bound()) << name;
    const auto notifier = ServiceManagerAt(name.c_str());
    ASSERT_NE(notifier, nullptr) << name;
    const int before = OpenDescriptors();
    notifier->Notify("READY=1\nSTATUS=Waiting for Daily backup\n");
    EXPECT_EQ(OpenDescriptors(), before) << name;
    notifier->Notify("STATUS=** User abort **\n");
    EXPECT_EQ(manager.Receive(), "READY=1\nSTATUS=Waiting for Daily backup\n") << name;
    EXPECT_EQ(manager.Receive(), "STATUS=** User abort **\n") << name;
  }
}

TEST(ServiceManager, NoneForNoNameARelativeOneOrAnotherKindOfAddress) {
  const std::string tooLong = "/" + std::string(sizeof(sockaddr_un{}.sun_path), 'x');
  const char* names[] = {nullptr, "", "@", "notify", "vsock:2:1234", tooLong.c_str()};
  for (const char* name : names)
    EXPECT_EQ(ServiceManagerAt(name), nullptr) << (name ? name : "(unset)");
}

TEST(ServiceManager, ANoticeNobodyTakesIsLostWithoutAWait) {
  ScratchDir dir;
  // Nobody at the address.
  ServiceManagerAt((dir / "gone").c_str())->Notify("READY=1\n");
  // A manager that reads nothing: its queue fills, and each notice beyond
  // it is dropped at once. A send that waited would hang here: the alarm
  // ends the test program instead.
  Listener manager(dir / "notify");
  ASSERT_TRUE(manager.bound());
  const auto notifier = ServiceManagerAt((dir / "notify").c_str());
  alarm(20);
  for (int i = 0; i < 5000; ++i) notifier->Notify("STATUS=Waiting\n");
  alarm(0);
  EXPECT_EQ(manager.Receive(), "STATUS=Waiting\n");
}

}  // namespace
}  // namespace zv
