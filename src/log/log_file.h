#pragma once
// ZVTIMER.LOG: a header per run, a time-stamped line per logged message, two
// empty lines at the end of the run.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"

namespace zv {

class TextFile;
class WorkDir;

class RunLog {
 public:
  // Entries are stamped with the time `clock` shows.
  explicit RunLog(WallClock& clock);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Opens ZVTIMER.LOG in the directory `logPath` for appending and writes
  // the run's header line. false when it cannot be opened: `failure` then
  // says why, unless the directory names a drive this platform lacks. An
  // empty `logPath` is the working directory `dir`.
  [[nodiscard]] bool Open(const WorkDir& dir, std::string_view logPath, FileFailure* failure);
  bool IsOpen() const { return file_ != nullptr; }
  // "HH:MM:SS" and the message, written literally with its controls shown
  // (SafeText); nothing while not open.
  void WriteLine(std::string_view message);
  // Writes the two empty lines of the run's end and closes; nothing while
  // not open.
  void Close();

 private:
  WallClock& clock_;
  std::unique_ptr<TextFile> file_;
};

// "5 Jan 2026 09:07:03".
std::string FormatLogDateLabel(const DosDateTime& when);

// LogPath followed by "/ZVTIMER.LOG"; "ZVTIMER.LOG" in the working directory
// when LogPath is empty; nothing when LogPath names a drive, which this
// system does not have.
std::optional<std::string> LogFilePath(std::string_view logPath);

// Why the log file of `logPath` could not be opened (the file or the link on
// its path that is refused, and the reason), found without writing or
// creating anything; nothing when it could be.
std::optional<FileFailure> WhyNoLogFile(const WorkDir& dir, std::string_view logPath);

}  // namespace zv
