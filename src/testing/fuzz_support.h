#pragma once
// Small helpers for the fuzz targets, which work in memory: a wall clock
// that stands still, a console backend that swallows everything, and a
// check that ends the run loudly.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/console.h"
#include "platform/clock.h"

namespace zv::fuzz {

// The same reading every time, so that a run depends on its input only.
struct FixedClock : WallClock {
  ClockReading Read() override { return ClockReading{now, 0}; }
  int64_t now = 1773222600;  // Wednesday 11 March 2026, 09:50 UTC
};

// Notices must not flood stderr, and no key ever arrives; the cursor shown
// last is kept.
struct QuietBackend : ConsoleBackend {
  void Present(const ScreenCells&, int col, int row) override {
    cursorCol = col;
    cursorRow = row;
  }
  void PollKeys(std::deque<int>&) override {}
  void Beep() override {}
  void Notice(std::string_view) override {}
  int cursorCol = 0, cursorRow = 0;  // screen coordinates
  bool DrawsWindow() const override { return true; }
};

// An invariant that does not hold: report it and abort, which the fuzzer
// counts as a crash and keeps the input for.
[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  if (!detail.empty()) {
    std::fprintf(stderr, "  detail (%zu bytes): ", detail.size());
    for (const char ch : detail) {
      const auto c = static_cast<unsigned char>(ch);
      if (c >= 0x20 && c < 0x7F && c != '\\')
        std::fputc(c, stderr);
      else
        std::fprintf(stderr, "\\x%02x", c);
    }
    std::fputc('\n', stderr);
  }
  std::abort();
}

inline void Check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) Fail(what, detail);
}

}  // namespace zv::fuzz
