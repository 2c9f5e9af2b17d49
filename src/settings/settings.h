#pragma once
// ZVTIMER.INI: logging, log directory and the function-key errorlevels.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/function_keys.h"

namespace zv {

class FileReader;
class TextFile;
class WorkDir;
struct FileFailure;

constexpr int16_t NOT_ASSIGNED = 999;
// A line longer than 255 characters is one line all the same; this many of
// its characters are kept in front of its line end.
inline constexpr size_t SETTINGS_LINE_KEEP = 254;

struct Settings {
  std::string Logging;       // the first word of the Logging value, kept whole
  std::string LogDirectory;  // the first word of the LogDirectory value, or "none"
  int16_t F[10] = {};        // F1 .. F10; 0 while no line for the key was seen
};

// Where valid settings send the log: the two values the run derives from
// the settings, kept apart from what the file says so that checking the
// settings changes nothing.
struct LogSettings {
  bool LoggingOn = false;
  std::string LogPath;  // full path of LogDirectory; empty for a none value
  // LogDirectory as the log is opened (PathFromWorkDir): a relative one is
  // taken from the working directory itself, not from its full path, which
  // names another directory once that one is moved. Empty for a none value.
  std::string LogPathFromDir;
  bool operator==(const LogSettings&) const = default;
};

// The settings of ZVTIMER.INI as read through `reader`, not yet validated;
// nothing, with `failure` set, when the file cannot be opened or read.
std::optional<Settings> ReadSettingsFile(const WorkDir& dir, const FileReader& reader,
                                         FileFailure* failure);
// The settings of every line of `file`, as ReadSettingsLines applies them.
Settings ReadSettings(TextFile& file);

// The function keys' values as ZVTIMER.INI gives them now, unchecked (the
// Function keys panel shows the file as it is, not as the run read it at
// start): a key without a line is 0.
struct FunctionKeysNow {
  bool opened = false;      // false: no panel to show
  bool readFailed = false;  // values read before a failing read could be
                            // stale ones of an earlier line: none counts
  std::array<int16_t, 10> values{};
};
FunctionKeysNow ReadFunctionKeysNow(const WorkDir& dir, const FileReader& reader);

// Errorlevel of function key n (1..10); NOT_ASSIGNED for any other n.
int16_t FunctionKeyErrorlevel(const Settings& settings, int n);
// The errorlevels the function keys end a wait with: nothing for a key that
// is not assigned (or has no line yet).
FunctionKeyLevels AssignedFunctionKeys(const Settings& settings);

// The pieces of the line rules, shared with the Function keys panel, which
// reads the function-key lines again.

enum class SettingsKey { None, Logging, LogDirectory, FunctionKey };
struct SettingsKeyMatch {
  SettingsKey key = SettingsKey::None;
  int functionKey = 0;  // 1..10 for SettingsKey::FunctionKey
};
// The key a line begins with (case-insensitive, each key over its own
// length, F10 tried before F1).
SettingsKeyMatch MatchSettingsKey(std::string_view line);
// The value of a line: what follows its first "=", less one blank or tab
// right after it. No value when the line has no "=" or ends before that.
std::optional<std::string_view> SettingsValue(std::string_view line);
// A decimal integer after leading blanks, with an optional sign; nothing
// when no digit follows. Out-of-range numbers stick at the int16 limits.
std::optional<int16_t> ReadSettingsNumber(std::string_view value);

// Applies one line.
void ApplySettingsLine(Settings& settings, std::string_view line);
// Applies every line of the file in turn; a line longer than 255 characters
// is one line, of which its first 254 characters count. When a read fails
// (file.ReadFailed()) the lines before it are applied.
void ReadSettingsLines(TextFile& file, Settings& settings);
// The validation rules, in the order the run applies them.
enum class SettingsRule {
  ValueMissing,            // a key without a value
  LoggingNotYesOrNo,       // Logging begins with neither Y nor N
  LogDirectoryTooShort,    // LogDirectory shorter than 3 characters
  LogDirectoryNoFullPath,  // no full path can be formed of LogDirectory
  ErrorlevelOutOfRange,    // a function key's errorlevel outside 100..250
};
struct SettingsProblem {
  SettingsRule rule;
  SettingsKey key;      // the field the rule found wanting
  int functionKey = 0;  // 1..10 for SettingsKey::FunctionKey
};
// Every rule that fails, in the run's order (by rule, then Logging,
// LogDirectory, F1 to F10).
std::vector<SettingsProblem> SettingsProblems(const WorkDir& dir, const Settings& settings);
// The run's message for a rule.
const char* SettingsRuleMessage(SettingsRule rule);
// The message of the first validation rule that fails, or nullptr when the
// settings are valid.
const char* SettingsError(const WorkDir& dir, const Settings& settings);
// The log that settings SettingsError passes ask for; nothing for settings
// it refuses. The path of a directory name is resolved against the current
// directory.
std::optional<LogSettings> SettingsLog(const WorkDir& dir, const Settings& settings);

}  // namespace zv
