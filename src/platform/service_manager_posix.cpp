// The notification socket's protocol, written here rather than taken from
// a library: an AF_UNIX datagram socket named by a path, or by "@" and a
// name in the abstract namespace, and one datagram a notice.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/service_manager.h"

namespace zv {
namespace {

class NotifySocket : public ServiceManager {
 public:
  NotifySocket(const sockaddr_un& address, socklen_t length) : address_(address), length_(length) {}

  void Notify(std::string_view state) override {
    // A socket of its own for each notice, closed at once: the timer keeps
    // no descriptor between notices, and a run that sends none opens none.
    // Without blocking: a manager that does not read costs a lost notice,
    // never a wait.
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    const auto* address = reinterpret_cast<const sockaddr*>(&address_);
    // MSG_NOSIGNAL: a manager gone away is no reason to end the timer.
    (void)sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, address, length_);
    close(fd);
  }

 private:
  sockaddr_un address_;
  socklen_t length_;
};

}  // namespace

std::unique_ptr<ServiceManager> ServiceManagerAt(const char* notifySocket) {
  if (notifySocket == nullptr) return nullptr;
  const std::string name = notifySocket;
  // A path is absolute; "@" stands for the abstract namespace's leading
  // zero byte. Other kinds of address (vsock:...) are not ours to reach.
  if (name.size() < 2 || (name[0] != '/' && name[0] != '@')) return nullptr;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.size() >= sizeof address.sun_path) return nullptr;  // a path's ending zero included
  std::memcpy(address.sun_path, name.data(), name.size());
  if (name[0] == '@') address.sun_path[0] = '\0';
  // An abstract name is as long as it is written, without an ending zero;
  // a path's length takes its zero in.
  const size_t length = offsetof(sockaddr_un, sun_path) + name.size() + (name[0] == '/' ? 1 : 0);
  return std::make_unique<NotifySocket>(address, static_cast<socklen_t>(length));
}

}  // namespace zv
