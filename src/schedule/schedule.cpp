// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "schedule/schedule.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
// Each function here writes its own name to stderr and then aborts. A call therefore ends the
// process and never returns a value, including the reference KeptNextEventLine promises.
int ExpandEventList() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int SelectNextEvent() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int AnnounceNextEvent() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
const std::string& KeptNextEventLine() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
DueResult CheckEventDue() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
