// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "support/tick_timer.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
TickSource& MonotonicTickSource(Waiter& waiter) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void SetTickSource(TickSource* source) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
TickSource& CurrentTickSource() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void StartSupport() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int32_t SecondsToTicks(int32_t seconds) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int32_t StartTickTimer(TickTimer& timer, int32_t ticks) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
bool TickTimerExpired(TickTimer timer) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int32_t TickTimerRemaining(TickTimer timer) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void PauseTicks(int32_t ticks) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
