/*
 * Turns a refused start-up into lines for stderr. When the refusal came from the rules, the
 * settings or schedule check is run again with a RefusalLines as its sink. The sink keeps only
 * errors, up to REFUSAL_FINDINGS_SHOWN of them, and counts the rest for a closing line. Any other
 * refusal gives the failed file's line and the refusal's hints instead.
 */
#include "run/refusal.h"

#include <cstdint>
#include <utility>

#include "schedule/schedule_check.h"
#include "settings/settings_check.h"
#include "text/file_names.h"
#include "text/safe_text.h"

namespace zv {

void RefusalLines::Add(const Diagnostic& finding) {
  if (finding.severity != Severity::Error) return;
  // Once five lines are held, later errors are only counted: with eight errors, five are listed
  // and Lines adds "… and 3 more".
  if (lines_.size() == REFUSAL_FINDINGS_SHOWN) {
    ++more_;
    return;
  }
  // The findings quote the file's own text, and the directory's name is
  // the operator's.
  lines_.push_back(SafeText(FormatDiagnostic(file_, finding)) + "\n");
}

std::vector<std::string> RefusalLines::Lines() const {
  // The count line goes onto a copy, so lines_ never holds it and each call gives the same result.
  std::vector<std::string> lines = lines_;
  if (more_ > 0)
    lines.push_back(SafeText(file_) + ": \u2026 and " + std::to_string(more_) + " more\n");
  return lines;
}

std::vector<std::string> SettingsRefusalLines(const WorkDir& dir, const FileReader& reader) {
  RefusalLines lines(dir.Shown(SETTINGS_FILE));
  for (const Diagnostic& d : CheckSettingsFile(dir, reader).file.diagnostics) lines.Add(d);
  return lines.Lines();
}

std::vector<std::string> ScheduleRefusalLines(const WorkDir& dir, const Settings& settings,
                                              const FileReader& reader) {
  RefusalLines lines(dir.Shown(SCHEDULE_FILE));
  CheckScheduleFile(
      dir, AssignedFunctionKeys(settings), [&](const Diagnostic& d) { lines.Add(d); }, reader);
  return lines.Lines();
}

std::vector<std::string> StartRefusalLines(const WorkDir& dir, const StartRefusal& refusal,
                                           const Settings& settings, const FileReader& reader) {
  if (refusal.ByRules())
    return refusal.step == StartStep::Settings ? SettingsRefusalLines(dir, reader)
                                               : ScheduleRefusalLines(dir, settings, reader);
  std::vector<std::string> lines;
  if (refusal.cause) lines.push_back(FileFailureLine(dir, *refusal.cause));
  // Outside text: a file name found in the directory.
  for (const std::string& hint : refusal.hints)
    lines.push_back("zvtimer: " + SafeText(hint) + "\n");
  return lines;
}

}  // namespace zv
