/*
 * Writes findings as compiler-style lines, orders a file's findings by place, and quotes text
 * inside a finding so that it cannot break the one-line form.
 */
#include "text/diagnostic.h"

#include <algorithm>
#include <cstdint>

#include "text/safe_text.h"

namespace zv {

std::string FormatDiagnostic(std::string_view file, const Diagnostic& d) {
  std::string out(file);
  if (d.line != 0) {
    out += ':' + std::to_string(d.line);
    if (d.column != 0) out += ':' + std::to_string(d.column);
  }
  switch (d.severity) {
    case Severity::Error: out += ": error: "; break;
    case Severity::Warning: out += ": warning: "; break;
    case Severity::Note: out += ": note: "; break;
  }
  out += d.text;
  return out;
}

void SortByLine(FileCheck& check) {
  auto before = [](const Diagnostic& a, const Diagnostic& b) {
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
  // Quotes and backslashes are escaped here, every control by SafeText; both
  // are ASCII, so no UTF-8 sequence is split between the two.
  size_t start = 0;
  // The loop runs to i == size so that the stretch after the last quote or backslash is flushed
  // too; that last pass appends no escape.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '"' && text[i] != '\\') continue;
    AppendSafeText(out, text.substr(start, i - start));
    if (i < text.size()) {
      out += '\\';
      out += text[i];
    }
    start = i + 1;
  }
  out += '"';
  return out;
}

}  // namespace zv
