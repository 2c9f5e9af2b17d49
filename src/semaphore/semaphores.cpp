// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "semaphore/semaphores.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
int CreateWaitSemaphore() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int DeleteWaitSemaphore() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int16_t CheckAbortSemaphore() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int16_t AbortValue() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
const std::string& FoundSemaphoreName() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
