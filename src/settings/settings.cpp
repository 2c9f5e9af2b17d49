#include "settings/settings.h"

#include <memory>
#include <vector>

#include "dos/dos_files.h"
#include "dos/text_file.h"
#include "text/chars.h"
#include "text/decimal.h"
#include "text/file_names.h"

namespace zv {
namespace {

// LogPath holds 79 characters and its terminator.
constexpr size_t LOG_PATH_SIZE = 80;

constexpr const char* MISSING = " Error in ZVTIMER.INI (required value missing) ";
constexpr const char* LOGGING_WORD = " Error in ZVTIMER.INI (Logging not 'Y' of 'N') ";
constexpr const char* LOG_DIRECTORY = " Error in ZVTIMER.INI (illegal value LogDirectory) ";
constexpr const char* ERRORLEVEL = " Error in ZVTIMER.INI (Errorlevel not 100..250) ";

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

// The first word of a value; empty when the value holds only blanks.
std::string_view FirstWord(std::string_view value) {
  size_t start = 0;
  // The value readers pass over and stop at white space as a C reader does.
  while (start < value.size() && IsSpace(value[start])) ++start;
  size_t end = start;
  while (end < value.size() && !IsSpace(value[end])) ++end;
  return value.substr(start, end - start);
}

bool BeginsWithYes(const std::string& word) { return !word.empty() && Lower(word[0]) == 'y'; }

bool IsNoneValue(const std::string& directory) { return StartsWithNoCase(directory, "none"); }

}  // namespace

SettingsKeyMatch MatchSettingsKey(std::string_view line) {
  // A key is the start of the line, in either case. "F10" is taken before
  // "F1": compared over its own two characters, F1 would take it.
  if (line.size() < 2) return {};
  switch (Lower(line[0])) {
    case 'l':
      if (StartsWithNoCase(line, "Logging")) return {SettingsKey::Logging, 0};
      if (StartsWithNoCase(line, "LogDirectory")) return {SettingsKey::LogDirectory, 0};
      return {};
    case 'f':
      if (line[1] < '1' || line[1] > '9') return {};
      if (line[1] == '1' && line.size() >= 3 && line[2] == '0')
        return {SettingsKey::FunctionKey, 10};
      return {SettingsKey::FunctionKey, line[1] - '0'};
    default: return {};
  }
}

std::optional<std::string_view> SettingsValue(std::string_view line) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // One blank or tab after "=" is passed over, so that "F1 = 150" and
  // "F1=150" both read 150; any other character begins the value.
  size_t start = equals + 1;
  if (start < line.size() && IsBlank(line[start])) ++start;
  if (start >= line.size()) return std::nullopt;
  return line.substr(start);
}

std::optional<int16_t> ReadSettingsNumber(std::string_view value) {
  // Held, not wrapped: a long run of digits must not come round into a
  // valid errorlevel.
  std::optional<int64_t> number = ReadDecimal(value);
  if (!number) return std::nullopt;
  return ClampTo16Bits(*number);
}

void ApplySettingsLine(Settings& s, std::string_view line) {
  SettingsKeyMatch match = MatchSettingsKey(line);
  std::optional<std::string_view> value = SettingsValue(line);
  switch (match.key) {
    case SettingsKey::None: return;
    case SettingsKey::Logging:
      if (value) {
        std::string_view word = FirstWord(*value);
        if (!word.empty()) s.Logging = word;
      }
      return;
    case SettingsKey::LogDirectory:
      // Only a Logging line with a Y value, read before, lets the directory
      // through; otherwise it is "none", whatever the line says.
      if (BeginsWithYes(s.Logging)) {
        if (value) {
          std::string_view word = FirstWord(*value);
          if (!word.empty()) s.LogDirectory = word;
        }
      } else {
        s.LogDirectory = "none";
      }
      return;
    case SettingsKey::FunctionKey: {
      int16_t& entry = s.F[match.functionKey - 1];
      if (value) {
        if (std::optional<int16_t> number = ReadSettingsNumber(*value)) entry = *number;
      }
      if (entry == 0) entry = NOT_ASSIGNED;
      return;
    }
  }
}

std::vector<SettingsProblem> SettingsProblems(const WorkDir& dir, const Settings& s) {
  // Every rule is tried, so that a checker can name every problem.
  std::vector<SettingsProblem> problems;
  problems.reserve(16);
  if (s.Logging.empty()) problems.push_back({SettingsRule::ValueMissing, SettingsKey::Logging, 0});
  if (s.LogDirectory.empty())
    problems.push_back({SettingsRule::ValueMissing, SettingsKey::LogDirectory, 0});
  for (int n = 1; n <= 10; ++n)
    if (s.F[n - 1] == 0)
      problems.push_back({SettingsRule::ValueMissing, SettingsKey::FunctionKey, n});

  if (!s.Logging.empty()) {
    char first = Lower(s.Logging[0]);
    if (first != 'y' && first != 'n')
      problems.push_back({SettingsRule::LoggingNotYesOrNo, SettingsKey::Logging, 0});
  }

  if (!s.LogDirectory.empty()) {
    if (s.LogDirectory.size() < 3) {
      problems.push_back({SettingsRule::LogDirectoryTooShort, SettingsKey::LogDirectory, 0});
    } else if (!IsNoneValue(s.LogDirectory) && !FullDosPath(dir, s.LogDirectory, LOG_PATH_SIZE)) {
      problems.push_back({SettingsRule::LogDirectoryNoFullPath, SettingsKey::LogDirectory, 0});
    }
  }

  for (int n = 1; n <= 10; ++n) {
    int16_t f = s.F[n - 1];
    if (f != 0 && f != NOT_ASSIGNED && (f < 100 || f > 250))
      problems.push_back({SettingsRule::ErrorlevelOutOfRange, SettingsKey::FunctionKey, n});
  }
  return problems;
}

const char* SettingsRuleMessage(SettingsRule rule) {
  switch (rule) {
    case SettingsRule::ValueMissing: return MISSING;
    case SettingsRule::LoggingNotYesOrNo: return LOGGING_WORD;
    case SettingsRule::LogDirectoryTooShort:
    case SettingsRule::LogDirectoryNoFullPath: return LOG_DIRECTORY;
    case SettingsRule::ErrorlevelOutOfRange: return ERRORLEVEL;
  }
  return MISSING;
}

const char* SettingsError(const WorkDir& dir, const Settings& s) {
  std::vector<SettingsProblem> problems = SettingsProblems(dir, s);
  // The rules are listed in the order the run applies them.
  return problems.empty() ? nullptr : SettingsRuleMessage(problems.front().rule);
}

std::optional<LogSettings> SettingsLog(const WorkDir& dir, const Settings& s) {
  if (SettingsError(dir, s)) return std::nullopt;
  LogSettings log;
  log.LoggingOn = Lower(s.Logging[0]) == 'y';
  if (!IsNoneValue(s.LogDirectory)) {
    std::optional<std::string> path = FullDosPath(dir, s.LogDirectory, LOG_PATH_SIZE);
    std::optional<std::string> fromDir = PathFromWorkDir(dir, s.LogDirectory, LOG_PATH_SIZE);
    if (!path || !fromDir) return std::nullopt;  // the directory changed since the check
    log.LogPath = *path;
    log.LogPathFromDir = *fromDir;
  }
  return log;
}

void ReadSettingsLines(TextFile& file, Settings& s) {
  std::string line;
  // Every line counts, the last one also without its line end.
  while (ReadPhysicalLine(file, line, SETTINGS_LINE_KEEP)) ApplySettingsLine(s, line);
}

Settings ReadSettings(TextFile& file) {
  Settings settings;
  ReadSettingsLines(file, settings);
  return settings;
}

std::optional<Settings> ReadSettingsFile(const WorkDir& dir, const FileReader& reader,
                                         FileFailure* failure) {
  std::unique_ptr<TextFile> file =
      TextFile::Open(dir, SETTINGS_FILE, OpenMode::Read, failure, reader);
  if (!file) return std::nullopt;
  Settings settings = ReadSettings(*file);
  file->Close();
  // Settings cut short by a failing disk are no settings: a key read as
  // missing, or an earlier line standing for a later one, would mislead.
  if (file->ReadFailed()) {
    *failure = file->Failure();
    return std::nullopt;
  }
  return settings;
}

FunctionKeysNow ReadFunctionKeysNow(const WorkDir& dir, const FileReader& reader) {
  FunctionKeysNow keys;
  FileFailure failure;  // the panel says only that it could not read them
  std::unique_ptr<TextFile> file =
      TextFile::Open(dir, SETTINGS_FILE, OpenMode::Read, &failure, reader);
  if (!file) return keys;
  keys.opened = true;
  // Only the function-key lines matter here; the other fields are thrown
  // away.
  const Settings settings = ReadSettings(*file);
  file->Close();
  keys.readFailed = file->ReadFailed();
  if (!keys.readFailed)
    for (size_t i = 0; i < keys.values.size(); ++i) keys.values[i] = settings.F[i];
  return keys;
}

int16_t FunctionKeyErrorlevel(const Settings& settings, int n) {
  if (n < 1 || n > 10) return NOT_ASSIGNED;
  return settings.F[n - 1];
}

FunctionKeyLevels AssignedFunctionKeys(const Settings& settings) {
  FunctionKeyLevels keys;
  for (size_t i = 0; i < keys.size(); ++i) {
    const int16_t level = settings.F[i];
    if (level != 0 && level != NOT_ASSIGNED) keys[i] = level;
  }
  return keys;
}

}  // namespace zv
