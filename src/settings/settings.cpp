// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "settings/settings.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
void LoadSettings() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ValidateSettings() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
const Settings& CurrentSettings() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int16_t FunctionKeyErrorlevel(int n) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
