// Test helper: appends the console's input and output modes and its cursor
// (shape, visibility, position) as one line to a file, so that a test can
// compare them before and after a run of the timer in the same console.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: console_mode OUTPUT\n");
    return 2;
  }
  DWORD inMode = 0, outMode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(in, &inMode) || !GetConsoleMode(out, &outMode) ||
      !GetConsoleCursorInfo(out, &cursor))
    return 1;
  FILE* f = std::fopen(argv[1], "ab");
  if (!f) return 1;
  std::fprintf(f, "in %#lx out %#lx cursor %lu %d\n", inMode, outMode, cursor.dwSize,
               cursor.bVisible ? 1 : 0);
  return std::fclose(f) == 0 ? 0 : 1;
}
