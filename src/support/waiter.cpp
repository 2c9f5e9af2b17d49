// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "support/waiter.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
Waiter& PlainWaiter() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
