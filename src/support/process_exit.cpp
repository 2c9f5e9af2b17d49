// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "support/process_exit.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
void SetProcessExit(ProcessExit* exit) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
[[noreturn]] void EndProcess(int errorlevel) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
