// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "log/log_file.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
int OpenLog() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void WriteLogLine(std::string_view message) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void CloseLog() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
std::string FormatLogDateLabel() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
