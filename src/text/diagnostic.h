#pragma once
// What a check of a file found, as data: where (line and column, 1-based; 0
// when the finding has no line or no column), how bad, and what, in words.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// An error is what a run refuses; a warning what it accepts but an operator
// almost never means; a note what is worth knowing though nothing is wrong
// (a timer waiting, a file left behind), which never fails a check.
enum class Severity { Error, Warning, Note };

struct Diagnostic {
  size_t line = 0;
  size_t column = 0;
  Severity severity = Severity::Error;
  std::string text;
};

// "FILE:LINE:COL: error: text", the form compilers write and editors jump
// to; the line and the column are left out when they are 0.
std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic);

// Where a check that does not keep its findings hands them on.
using DiagnosticSink = std::function<void(const Diagnostic&)>;

// What the check of one file found.
struct FileCheck {
  bool opened = false;
  size_t lines = 0;  // the lines that count (event lines, settings lines)
  // The findings kept; a check that hands them on as it goes keeps none,
  // but counts them all.
  std::vector<Diagnostic> diagnostics;
  size_t errors = 0;
  size_t warnings = 0;
  size_t notes = 0;

  size_t Count(Severity severity) const {
    switch (severity) {
      case Severity::Error: return errors;
      case Severity::Warning: return warnings;
      case Severity::Note: break;
    }
    return notes;
  }
  void Tally(const Diagnostic& d) {
    switch (d.severity) {
      case Severity::Error: ++errors; return;
      case Severity::Warning: ++warnings; return;
      case Severity::Note: ++notes; return;
    }
  }
  void Add(size_t line, size_t column, Severity severity, std::string text) {
    diagnostics.push_back({line, column, severity, std::move(text)});
    Tally(diagnostics.back());
  }
  // A warning on a physical line of `length` characters (its line end
  // included) of which only the first `keep` are taken; `fate` says how
  // ("are read", "count"). Nothing for a line that fits.
  void WarnLongLine(size_t line, size_t length, size_t keep, std::string_view fate) {
    if (length <= keep + 1) return;
    Add(line, 0, Severity::Warning,
        "line of " + std::to_string(length) + " characters; only its first " +
            std::to_string(keep) + " " + std::string(fate));
  }
};

// In the order of line and column; findings without a line (about the file
// as a whole) last. Findings at one place keep their order.
void SortByLine(FileCheck& check);

// A finding's text from its parts, in one allocation however many parts.
inline std::string Joined(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view p : parts) size += p.size();
  std::string text;
  text.reserve(size);
  for (std::string_view p : parts) text += p;
  return text;
}

// A text in double quotes, its quotes and backslashes escaped and its
// controls shown as SafeText shows them, so that a diagnostic is always one
// line whatever the file holds.
std::string Quoted(std::string_view text);

}  // namespace zv
