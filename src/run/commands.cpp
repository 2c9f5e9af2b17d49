#include "run/commands.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "console/console.h"
#include "dos/text_file.h"
#include "log/log_file.h"
#include "platform/clock.h"
#include "platform/file_stamp.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "run/directory_look.h"
#include "run/first_run.h"
#include "run/json_output.h"
#include "run/refusal.h"
#include "run/start_up.h"
#include "run/timer_status.h"
#include "schedule/due_check.h"
#include "schedule/event_line.h"
#include "schedule/event_preview.h"
#include "schedule/next_event.h"
#include "schedule/schedule_check.h"
#include "schedule/schedule_file.h"
#include "semaphore/semaphores.h"
#include "settings/settings_check.h"
#include "text/diagnostic.h"
#include "text/exit_codes.h"
#include "text/file_names.h"
#include "text/month_names.h"
#include "text/safe_text.h"

namespace zv {
namespace {

std::string Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// ", 1 error, 0 warnings", and the notes apart when there are any (or
// `allNotes`: always).
std::string Counts(const FileCheck& check, bool allNotes) {
  std::string counts = ", " + Counted(check.Count(Severity::Error), "error", "errors") + ", " +
                       Counted(check.Count(Severity::Warning), "warning", "warnings");
  if (allNotes || check.Count(Severity::Note) > 0)
    counts += ", " + Counted(check.Count(Severity::Note), "note", "notes");
  return counts;
}

// Every line in words through SafeText: findings echo the files' own text,
// and the directory's name is the operator's. JSON escapes them itself.
void Summary(std::string& out, OutputForm form, const std::string& file, const FileCheck& check,
             const char* one, const char* many) {
  if (form == OutputForm::Json) {
    out += FileJsonLine(file, check);
    return;
  }
  AppendSafeText(out, file);
  out += ": " + Counted(check.lines, one, many) + Counts(check, false) + "\n";
}

void Finding(std::string& out, OutputForm form, const std::string& file, const Diagnostic& d) {
  if (form == OutputForm::Json) {
    out += FindingJsonLine(file, d);
    return;
  }
  AppendSafeText(out, FormatDiagnostic(file, d));
  out += '\n';
}

void Report(std::string& out, OutputForm form, const std::string& file, const FileCheck& check,
            const char* one, const char* many) {
  for (const Diagnostic& d : check.diagnostics) Finding(out, form, file, d);
  Summary(out, form, file, check, one, many);
}

void DirectorySummary(std::string& out, OutputForm form, const std::string& name,
                      const FileCheck& check) {
  if (form == OutputForm::Json) {
    out += DirectoryJsonLine(name, check);
    return;
  }
  AppendSafeText(out, name);
  out += ": the directory" + Counts(check, true) + "\n";
}

// Hands what `out` holds to `write`, when there is one, and empties it.
void Pass(CommandOutput& result, const OutputWriter& write) {
  if (!write) return;
  write(result.out);
  result.out.clear();
}

}  // namespace

CommandOutput RunCheckCommand(const WorkDir& dir, bool strict, const OutputWriter& write,
                              const FileReader& reader, OutputForm form) {
  CommandOutput result;
  SettingsCheck settings = CheckSettingsFile(dir, reader);
  // A run with valid settings opens its log next; one that cannot be opened
  // ends the run as surely as a bad value.
  const std::optional<LogSettings> log = SettingsLog(dir, settings.settings);
  if (settings.file.Count(Severity::Error) == 0 && log && log->LoggingOn) {
    if (std::optional<FileFailure> why = WhyNoLogFile(dir, log->LogPathFromDir)) {
      settings.file.Add(
          settings.logDirectoryLine, settings.logDirectoryColumn, Severity::Error,
          "the log file cannot be opened: " + dir.Shown(why->path) + ": " + why->reason);
      SortByLine(settings.file);
    }
  }
  // A file that is not there: where to find one to start from.
  std::vector<std::string> hints;
  if (!settings.file.opened) hints = MissingFileHints(dir, SETTINGS_FILE);
  for (const std::string& hint : hints) settings.file.Add(0, 0, Severity::Note, hint);
  Report(result.out, form, dir.Shown(SETTINGS_FILE), settings.file, "settings line",
         "settings lines");
  Pass(result, write);

  const std::string cfg = dir.Shown(SCHEDULE_FILE);
  FileCheck schedule = CheckScheduleFile(
      dir, AssignedFunctionKeys(settings.settings),
      [&](const Diagnostic& d) {
        Finding(result.out, form, cfg, d);
        Pass(result, write);
      },
      reader);
  if (!schedule.opened) {
    for (const std::string& hint : MissingFileHints(dir, SCHEDULE_FILE)) {
      // Where the examples are is said once.
      if (std::find(hints.begin(), hints.end(), hint) != hints.end()) continue;
      const Diagnostic note{0, 0, Severity::Note, hint};
      Finding(result.out, form, cfg, note);
      schedule.Tally(note);
    }
  }
  Summary(result.out, form, cfg, schedule, "event line", "event lines");

  // What else a run meets in the directory, and what is worth knowing there.
  FileCheck directory;
  for (const NamedFinding& found : LookAtWorkDirectory(dir, reader)) {
    Finding(result.out, form, found.name, found.finding);
    directory.Tally(found.finding);
  }
  DirectorySummary(result.out, form, DirectoryName(dir), directory);

  // Notes never fail a check: they say nothing is wrong.
  const bool refused = settings.file.Count(Severity::Error) + schedule.Count(Severity::Error) +
                           directory.Count(Severity::Error) >
                       0;
  const size_t warnings = settings.file.Count(Severity::Warning) +
                          schedule.Count(Severity::Warning) + directory.Count(Severity::Warning);
  result.exitCode = refused || (strict && warnings > 0) ? EXIT_ERROR : 0;
  return result;
}

}  // namespace zv

namespace zv {
namespace {

// The run's message as it ends a headless run, and the lines that say why,
// as the run gives them.
CommandOutput Refused(const WorkDir& dir, const StartUpFiles& start, const StartRefusal& refusal,
                      const FileReader& reader) {
  CommandOutput out;
  out.err = NoticeLine(refusal.message);
  for (const std::string& line : StartRefusalLines(dir, refusal, start.settings(), reader))
    out.err += line;
  out.exitCode = EXIT_ERROR;
  return out;
}

// What would stop a run started now that a preview goes past, one line for
// stderr each, naming the file: the log, this user's access to the
// directory, a timer waiting there.
std::string RunWouldStop(const WorkDir& dir, const Settings& settings, const FileReader& reader) {
  std::string lines;
  const LogSettings log = SettingsLog(dir, settings).value_or(LogSettings{});
  if (log.LoggingOn) {
    if (std::optional<FileFailure> why = WhyNoLogFile(dir, log.LogPathFromDir))
      lines += "zvtimer: a run would stop: the log file cannot be opened: " +
               SafeText(dir.Shown(why->path) + ": " + why->reason) + "\n";
  }
  for (const NamedFinding& found : LookAtAccess(dir))
    lines += "zvtimer: a run would stop: " + SafeText(found.name) + ": " +
             SafeText(found.finding.text) + "\n";
  if (std::optional<std::string> other = AnotherTimerWaiting(dir, reader))
    lines += "zvtimer: a run would stop: " + SafeText(*other) + "\n";
  return lines;
}

}  // namespace

std::string ListLine(const PreviewedEvent& event) {
  const Event& e = event.event;
  DosDateTime local = ClockValueToLocal(e.time);
  char head[80];
  std::snprintf(head, sizeof head, "%04d-%02d-%02d %s %02d:%02d  exit %3d  %s  ", local.year,
                local.month, local.day, WeekdayAbbreviation(local.dayOfWeek), local.hour,
                local.minute, e.Errorlevel() & 0xFF, e.IsShownAsForced() ? "forced" : "      ");
  // Operator text on a terminal: its controls are shown, not obeyed.
  std::string line = head + SafeText(e.subject);
  for (const std::string& note : EventNotes(event)) line += "  (" + SafeText(note) + ")";
  return line;
}

std::string TimeLeft(int64_t seconds) {
  if (seconds <= 0) return "due now";
  struct Unit {
    int64_t seconds;
    const char* name;
  };
  constexpr Unit UNITS[] = {{86400, "d"}, {3600, "h"}, {60, "m"}, {1, "s"}};
  // The largest unit that fits, and the next one down unless it is 0:
  // rounded down, so that what is said has always been reached.
  for (size_t i = 0; i + 1 < std::size(UNITS); ++i) {
    if (seconds < UNITS[i].seconds) continue;
    const int64_t next = seconds % UNITS[i].seconds / UNITS[i + 1].seconds;
    std::string text = "in " + std::to_string(seconds / UNITS[i].seconds) + UNITS[i].name;
    if (next != 0) text += " " + std::to_string(next) + UNITS[i + 1].name;
    return text;
  }
  return "in " + std::to_string(seconds) + "s";
}

namespace {

// The status in words.
std::string StatusLines(const WorkDir& dir, const StatusReport& status) {
  std::string where;
  if (!dir.shownName().empty()) where = " in " + SafeText(dir.shownName());
  const std::string host = status.host.empty() ? "" : " on host " + SafeText(status.host);
  const std::string pid = status.pid ? std::to_string(*status.pid) : "";
  const std::string since = status.since ? DateAndTime(*status.since) : "";
  if (!status.waiting) {
    std::string text = Joined({"no timer is waiting", where, "\n"});
    if (status.pid && !host.empty())
      text += Joined({LOCK_FILE, " names process ", pid, host, ", started ", since,
                      ", which cannot be looked at from this host\n"});
    else if (status.pid)
      text += Joined({LOCK_FILE, " is left by a timer that no longer runs (process ", pid,
                      ", started ", since, ")\n"});
    for (const std::string& file : status.leftovers)
      text += Joined({file, " is ", LEFTOVER_TEXT, "\n"});
    return text;
  }
  std::string text =
      status.pid
          ? Joined({"a timer is waiting", where, ": process ", pid, host, ", since ", since, "\n"})
          : Joined({"a timer is waiting", where, " (its process id is not recorded)\n"});
  if (!status.next) return text + "its event is not chosen yet\n";
  PreviewedEvent shown;
  shown.event = *status.next;
  text += Joined({"waiting for ", ListLine(shown), "  (",
                  TimeLeft(SecondsLeft(*status.next, status.now)), ")\n"});
  for (const std::string& file : status.changed)
    text += Joined({file, " changed since the timer read it\n"});
  return text;
}

}  // namespace

CommandOutput RunStatusCommand(const WorkDir& dir, WallClock& clock, const FileReader& reader,
                               OutputForm form) {
  CommandOutput result;
  FileFailure failure;
  std::optional<StatusReport> status = GatherStatus(dir, reader, &failure);
  if (!status) {
    result.err = FileFailureLine(dir, failure);
    result.exitCode = EXIT_ERROR;
    return result;
  }
  status->now = clock.Read().seconds;
  result.out = form == OutputForm::Json ? StatusJsonLine(*status) : StatusLines(dir, *status);
  result.exitCode = status->waiting ? 0 : EXIT_NO_TIMER;
  return result;
}

CommandOutput RunListCommand(const WorkDir& dir, WallClock& clock, int count,
                             const FileReader& reader, OutputForm form) {
  // The files are taken by the start-up's own steps, in its order, and
  // refused with its messages; nothing is written.
  StartUpFiles start = StartUpFiles::ForList(dir, reader);
  while (!start.Done())
    if (std::optional<StartRefusal> refusal = start.TakeNext())
      return Refused(dir, start, *refusal, reader);

  CommandOutput out;
  out.err = RunWouldStop(dir, start.settings(), reader);
  for (const PreviewedEvent& event :
       PreviewEvents(start.schedule(), start.lastRecord(), clock.Read().seconds, count)) {
    if (form == OutputForm::Json) {
      out.out += EventJsonLine(event);
    } else {
      out.out += ListLine(event);
      out.out += '\n';
    }
  }
  return out;
}

}  // namespace zv
