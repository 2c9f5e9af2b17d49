#include "support/diagnostic.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zv {

std::string FormatDiagnostic(std::string_view file, const Diagnostic& d) {
  std::string out(file);
  if (d.line != 0) {
    out += ':' + std::to_string(d.line);
    if (d.column != 0) out += ':' + std::to_string(d.column);
  }
  out += d.severity == Severity::Error ? ": error: " : ": warning: ";
  out += d.text;
  return out;
}

size_t FileCheck::Count(Severity severity) const {
  size_t n = 0;
  for (const Diagnostic& d : diagnostics)
    if (d.severity == severity) ++n;
  return n;
}

void SortByLine(FileCheck& check) {
  auto before = [](const Diagnostic& a, const Diagnostic& b) {
    size_t x = a.line == 0 ? SIZE_MAX : a.line;
    size_t y = b.line == 0 ? SIZE_MAX : b.line;
    return x != y ? x < y : a.column < b.column;
  };
  // Findings mostly come line by line, with a few about the whole file or
  // between lines at the end: only that tail is sorted, then merged in. The
  // order is the same as a stable sort of the whole list.
  std::vector<Diagnostic>& d = check.diagnostics;
  auto tail = std::is_sorted_until(d.begin(), d.end(), before);
  if (tail == d.end()) return;
  if (!std::is_sorted(tail, d.end(), before)) std::stable_sort(tail, d.end(), before);
  std::inplace_merge(d.begin(), tail, d.end(), before);
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace zv
