// Windows has no service manager that listens on a notification socket:
// there is never one to tell.
#include "platform/service_manager.h"

namespace zv {

std::unique_ptr<ServiceManager> ServiceManagerAt(const char* /*notifySocket*/) { return nullptr; }

}  // namespace zv
