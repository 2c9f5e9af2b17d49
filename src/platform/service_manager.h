#pragma once
// The service manager that started the timer, told how it stands through
// the notification socket it names in NOTIFY_SOCKET: one datagram of
// "KEY=value" lines a notice ("READY=1", "STATUS=..."), as systemd has it.
#include <memory>
#include <string_view>

namespace zv {

// Where a run's notices go; tests pass one that keeps them.
class ServiceManager {
 public:
  virtual ~ServiceManager() = default;
  // Sends `state`, lines each ending in "\n", as one notice. One that
  // cannot be sent (nobody listens, its queue is full) is lost: nothing the
  // timer does waits for the manager or depends on it.
  virtual void Notify(std::string_view state) = 0;
};

// The manager whose socket `notifySocket` (NOTIFY_SOCKET's value) names: a
// path ("/run/systemd/notify") or an abstract socket ("@name"). None for a
// null or empty name, or any other kind of name; nothing is opened then,
// and nothing until a notice is sent. Windows has none.
std::unique_ptr<ServiceManager> ServiceManagerAt(const char* notifySocket);

}  // namespace zv
