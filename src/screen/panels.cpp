// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "screen/panels.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
void ShowLastEventPanel() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ShowFunctionKeysPanel() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ShowAltKeysPanel() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
