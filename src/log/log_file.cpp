#include "log/log_file.h"

#include <cstdio>
#include <memory>

#include "dos/dos_files.h"
#include "dos/text_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "text/file_names.h"
#include "text/month_names.h"
#include "text/safe_text.h"

namespace zv {

std::optional<std::string> LogFilePath(std::string_view logPath) {
  // No log directory (a none value): the log goes beside the timer's other
  // files, in the working directory, not into the root, which an ordinary
  // user cannot write.
  return PathInDirectory(logPath, LOG_FILE_NAME);
}

std::optional<FileFailure> WhyNoLogFile(const WorkDir& dir, std::string_view logPath) {
  std::optional<std::string> path = LogFilePath(logPath);
  if (!path)
    return FileFailure{std::string(logPath), "names a drive, which this system does not have"};
  return WhyNotAppendable(dir, *path);
}

std::string FormatLogDateLabel(const DosDateTime& when) {
  char label[80];
  std::snprintf(label, sizeof label, "%d %s %d %02d:%02d:%02d", when.day,
                MonthAbbreviation(when.month), when.year, when.hour, when.minute, when.second);
  return label;
}

RunLog::RunLog(WallClock& clock) : clock_(clock) {}
RunLog::~RunLog() = default;

bool RunLog::Open(const WorkDir& dir, std::string_view logPath, FileFailure* failure) {
  std::optional<std::string> path = LogFilePath(logPath);
  if (!path) return false;
  std::unique_ptr<TextFile> file = TextFile::Open(dir, *path, OpenMode::Append, failure);
  if (!file) return false;
  file_ = std::move(file);
  // Failed writes are passed over: the run does not depend on its log.
  // Each entry goes to the file at once, so that a second timer's entries,
  // appended meanwhile, land after this run's header and not before it.
  file_->Write("** " + FormatLogDateLabel(LocalDateTime(clock_.Read())) + "\n");
  file_->Flush();
  return true;
}

void RunLog::WriteLine(std::string_view message) {
  if (!file_) return;
  const DosDateTime now = LocalDateTime(clock_.Read());
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  std::string line = stamp;
  // Literally, never a format; shown safely, so that a file name in it can
  // neither end the line nor forge one.
  AppendSafeText(line, message);
  line += '\n';
  file_->Write(line);
  file_->Flush();
}

void RunLog::Close() {
  if (!file_) return;
  file_->Write("\n\n");
  file_->Close();
  file_.reset();
}

}  // namespace zv
