#include "log/log_file.h"

#include <cstdio>
#include <memory>

#include "settings/settings.h"
#include "support/dos/clock.h"
#include "support/dos/text_file.h"
#include "support/files.h"
#include "support/month_names.h"

namespace zv {
namespace {

// Open from a successful OpenLog until CloseLog; null otherwise.
std::unique_ptr<TextFile> logFile;

}  // namespace

std::optional<std::string> LogFilePath(std::string_view logPath) {
  // No log directory (a none value): the log goes beside the timer's other
  // files, in the working directory, not into the root, which an ordinary
  // user cannot write.
  return PathInDirectory(logPath, "ZVTIMER.LOG");
}

std::optional<std::string> WhyNoLogFile(std::string_view logPath) {
  std::optional<std::string> path = LogFilePath(logPath);
  if (!path) return std::string(logPath) + " names a drive, which this system does not have";
  if (std::optional<std::string> why = WhyNotAppendable(*path)) return *path + ": " + *why;
  return std::nullopt;
}

std::string FormatLogDateLabel() {
  DosDateTime now = ReadDateTime();
  char label[80];
  std::snprintf(label, sizeof label, "%d %s %d %02d:%02d:%02d", now.day, MonthAbbreviation(now.month),
                now.year, now.hour, now.minute, now.second);
  return label;
}

int OpenLog() {
  const Settings& settings = CurrentSettings();
  if (!settings.LoggingOn) return 0;
  std::optional<std::string> path = LogFilePath(settings.LogPath);
  if (!path) return 5;
  std::unique_ptr<TextFile> file = TextFile::Open(*path, OpenMode::Append);
  if (!file) return 5;
  logFile = std::move(file);
  // Failed writes are passed over: the run does not depend on its log.
  logFile->Write("** " + FormatLogDateLabel() + "\n");
  return 0;
}

void WriteLogLine(std::string_view message) {
  if (!logFile) return;
  DosDateTime now = ReadDateTime();
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  std::string line = stamp;
  line += message;  // literally: a message is never a format
  line += '\n';
  logFile->Write(line);
}

void CloseLog() {
  if (!logFile) return;
  logFile->Write("\n\n");
  logFile->Close();
  logFile.reset();
}

}  // namespace zv
