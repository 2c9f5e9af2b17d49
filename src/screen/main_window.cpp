// PLACEHOLDER until the module is built.
#include "screen/main_window.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
void DrawMainWindow() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void RefreshClock() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ShowClockField(std::string_view clockText) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
std::string FormatDateLabel(int day, int month, int hour, int minute) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
const char* MonthAbbreviation(int month) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ShowNextEventRow(std::string_view text) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ShowSubjectRow(std::string_view text) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ShowMessage(std::string_view text) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void RestoreScreen() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
