// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "support/dos/clock.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
int64_t DaysFromCivil(int year, int month, int day) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int DayOfWeek(int year, int month, int day) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void SetWallClock(WallClock* clock) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
DosDateTime ReadDateTime() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
TimeZone ParseTimeZone(const char* tz) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
TimeZone PrepareTimeZone() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
bool DaylightRuleApplies(int year, int month, int day, int hour) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int64_t ClockValue(const DosDateTime& local, const TimeZone& zone) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
DosDateTime ClockValueToLocal(int64_t value, const TimeZone& zone) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int64_t ReadClock() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
