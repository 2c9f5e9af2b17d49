/*
 * Formats diagnostics as "file:line:column: severity: text", orders a file's diagnostics by
 * position, and quotes text with escapes for quote, backslash and control bytes.
 */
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

void SortByLine(FileCheck& check) {
  auto before = [](const Diagnostic& a, const Diagnostic& b) {
    // Diagnostics without a line go last. The stable sort keeps the order in which equal positions
    // were reported.
    size_t x = a.line == 0 ? SIZE_MAX : a.line;
    size_t y = b.line == 0 ? SIZE_MAX : b.line;
    return x != y ? x < y : a.column < b.column;
  };
  std::stable_sort(check.diagnostics.begin(), check.diagnostics.end(), before);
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
