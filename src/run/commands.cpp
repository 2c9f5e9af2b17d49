#include "run/commands.h"

#include <optional>

#include "log/log_file.h"
#include "schedule/schedule_check.h"
#include "settings/settings_check.h"
#include "support/diagnostic.h"

namespace zv {
namespace {

std::string Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void Report(std::string& out, const std::string& file, const FileCheck& check, const char* one,
            const char* many) {
  for (const Diagnostic& d : check.diagnostics) {
    out += FormatDiagnostic(file, d);
    out += '\n';
  }
  out += file + ": " + Counted(check.lines, one, many) + ", " +
         Counted(check.Count(Severity::Error), "error", "errors") + ", " +
         Counted(check.Count(Severity::Warning), "warning", "warnings") + "\n";
}

}  // namespace

CommandOutput RunCheckCommand(std::string_view shownDir) {
  CommandOutput result;
  SettingsCheck settings = CheckSettingsFile();
  // A run with valid settings opens its log next; one that cannot be opened
  // ends the run as surely as a bad value.
  Settings validated = settings.settings;
  if (settings.file.opened && SettingsError(validated) == nullptr && validated.LoggingOn) {
    if (std::optional<std::string> why = WhyNoLogFile(validated.LogPath)) {
      settings.file.Add(settings.logDirectoryLine, settings.logDirectoryColumn, Severity::Error,
                        "the log file cannot be opened: " + *why);
      SortByLine(settings.file);
    }
  }
  FileCheck schedule = CheckScheduleFile(settings.settings.F);
  Report(result.out, std::string(shownDir) + "ZVTIMER.INI", settings.file, "settings line", "settings lines");
  Report(result.out, std::string(shownDir) + "ZVTIMER.CFG", schedule, "event line", "event lines");
  bool refused = settings.file.Count(Severity::Error) + schedule.Count(Severity::Error) > 0;
  result.exitCode = refused ? 1 : 0;
  return result;
}

}  // namespace zv
