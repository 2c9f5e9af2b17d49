// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "support/console/console.h"
#include <cstdio>
#include <cstdlib>

namespace zv {
void SetConsoleBackend(ConsoleBackend* backend) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ConsoleReset(uint8_t attr) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void SetWindow(int left, int top, int right, int bottom) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ClearWindow() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void SetTextColor(int color) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void SetBackground(int color) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void GotoXY(int col, int row) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int WhereX() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int WhereY() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
uint8_t CurrentAttribute() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ConsoleWrite(std::string_view cp437) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ConsoleWriteUtf8(std::string_view text) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void SaveRect(int left, int top, int right, int bottom, Cell* buffer) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void RestoreRect(int left, int top, int right, int bottom, const Cell* buffer) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
bool KeyWaiting() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
int ReadKey() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ConsoleFlush() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
void ConsoleNotice(std::string_view text) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
const ScreenCells& ScreenContents() { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
const Cell& CellAt(int col, int row) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
char32_t Cp437ToUnicode(uint8_t byte) { std::fprintf(stderr, "not built yet: %s\n", __func__); std::abort(); }
}  // namespace zv
