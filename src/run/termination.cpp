// PLACEHOLDER until the module is built.
#include "run/termination.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
[[noreturn]] void UserAbortExit(std::string_view message) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
[[noreturn]] void ErrorExit(std::string_view message) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
[[noreturn]] void FunctionKeyAbortExit(std::string_view message) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
[[noreturn]] void EventAbortExit(std::string_view message) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
[[noreturn]] void SemaphoreAbortExit(std::string_view message) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void SetPendingErrorlevel(int16_t errorlevel) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int16_t PendingErrorlevel() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
