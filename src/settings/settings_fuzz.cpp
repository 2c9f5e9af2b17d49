// The settings file as the operator may write it: every line through the
// line rules, then the validation rules.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dos/text_file.h"
#include "settings/settings.h"
#include "settings/settings_check.h"
#include "testing/fuzz_support.h"

using namespace zv;

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasBlank(const std::string& word) {
  return word.find_first_of(" \t\r\n\v\f") != std::string::npos;
}

// The directory a relative LogDirectory is taken against: the one the
// fuzzer runs in, opened once.
const WorkDir& FuzzDir() {
  static const WorkDir dir = [] {
    FileFailure failure;
    std::optional<WorkDir> opened = WorkDir::Open(".", "", &failure);
    if (!opened) std::abort();
    return std::move(*opened);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The real reader cuts the lines: CRs dropped, a Ctrl-Z ends the file,
  // a line longer than 255 characters cut to its head.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // One decoded copy, rewound for the second reader: decoding the bytes
  // again would only repeat the same work.
  std::unique_ptr<TextFile> file = TextFile::FromBytes(bytes);
  Settings s = ReadSettings(*file);

  fuzz::Check(!HasBlank(s.Logging), "Logging value holds a blank", s.Logging);
  fuzz::Check(!HasBlank(s.LogDirectory), "LogDirectory value holds a blank", s.LogDirectory);

  // The operator's check refuses exactly what the run's validation refuses.
  file->Rewind();
  const WorkDir& dir = FuzzDir();
  SettingsCheck check = CheckSettings(dir, *file);
  bool refused = SettingsError(dir, s) != nullptr;
  fuzz::Check((check.file.Count(Severity::Error) > 0) == refused, "check and run disagree");
  const std::optional<LogSettings> log = SettingsLog(dir, s);
  fuzz::Check(log.has_value() != refused, "a log for refused settings, or none for valid ones");
  if (refused) return 0;
  // Settings that pass must be usable as they are.
  fuzz::Check(log->LoggingOn == (Lower(s.Logging[0]) == 'y'), "logging on disagrees with Logging",
              s.Logging);
  for (int16_t f : s.F)
    fuzz::Check(f == NOT_ASSIGNED || (f >= 100 && f <= 250), "accepted errorlevel out of range");
  bool none = s.LogDirectory.size() >= 4 && Lower(s.LogDirectory[0]) == 'n' &&
              Lower(s.LogDirectory[1]) == 'o' && Lower(s.LogDirectory[2]) == 'n' &&
              Lower(s.LogDirectory[3]) == 'e';
  fuzz::Check(none == log->LogPath.empty(), "log path present exactly when logging to a directory",
              s.LogDirectory);
  if (!none) {
    fuzz::Check(log->LogPath.size() <= 79, "log path longer than its field", log->LogPath);
    // A drive letter stays in front of the resolved path.
    bool drive = log->LogPath.size() >= 2 &&
                 std::isalpha(static_cast<unsigned char>(log->LogPath[0])) &&
                 log->LogPath[1] == ':';
    size_t root = drive ? 2 : 0;
    fuzz::Check(log->LogPath.size() > root && log->LogPath[root] == '/', "log path not absolute",
                log->LogPath);
    fuzz::Check(log->LogPath.find("/../") == std::string::npos &&
                    log->LogPath.find('\\') == std::string::npos,
                "log path not resolved", log->LogPath);
  }
  return 0;
}
