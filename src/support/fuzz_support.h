#pragma once
// Small helpers for the fuzz targets: a wall clock that stands still, a
// console backend that swallows everything, a scratch directory to work in,
// and a check that ends the run loudly.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/console/console.h"
#include "support/dos/clock.h"

namespace zv::fuzz {

// The same reading every time, so that a run depends on its input only.
class FixedClock : public WallClock {
 public:
  ClockReading Read() override { return ClockReading{now, 0}; }
  int64_t now = 1773222600;  // Wednesday 11 March 2026, 09:50 UTC
};

// Notices must not flood stderr, and no key ever arrives.
class QuietBackend : public ConsoleBackend {
 public:
  void Present(const ScreenCells&, int, int) override {}
  void PollKeys(std::deque<int>&) override {}
  void Beep() override {}
  void Notice(std::string_view) override {}
};

// Moves the process into a fresh directory under TMPDIR for good; it is
// removed when the fuzzer exits normally (a crash leaves it for a look).
inline void EnterScratchDirectory() {
  static std::filesystem::path dir;
  std::string tmpl = (std::filesystem::temp_directory_path() / "zvfuzz.XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  dir = buf.data();
  std::filesystem::current_path(dir);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir, ec);
  });
}

inline void WriteBytes(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}
inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes a text-mode write puts on disk for `text`.
inline std::string OnDisk(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// An invariant that does not hold: report it and abort, which the fuzzer
// counts as a crash and keeps the input for.
[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  if (!detail.empty()) {
    std::fprintf(stderr, "  detail (%zu bytes): ", detail.size());
    for (unsigned char c : detail) {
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
