#include "settings/settings_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text_file.h"
#include "platform/files.h"
#include "text/chars.h"
#include "text/exit_codes.h"
#include "text/file_names.h"

namespace zv {
namespace {

// Where a field got its value: 1-based line and column, 0 when no line set it.
struct Origin {
  size_t line = 0;
  size_t column = 0;
  std::string number;  // a function key's number as the line writes it
};
// Logging, LogDirectory, then F1 to F10.
using Origins = std::array<Origin, 12>;

size_t FieldIndex(SettingsKey key, int functionKey) {
  switch (key) {
    case SettingsKey::Logging: return 0;
    case SettingsKey::LogDirectory: return 1;
    case SettingsKey::FunctionKey: return 1 + static_cast<size_t>(functionKey);
    case SettingsKey::None: break;
  }
  return 0;
}

std::string FieldName(SettingsKey key, int functionKey) {
  switch (key) {
    case SettingsKey::Logging: return "Logging";
    case SettingsKey::LogDirectory: return "LogDirectory";
    case SettingsKey::FunctionKey: return "F" + std::to_string(functionKey);
    case SettingsKey::None: break;
  }
  return "?";
}

// 1-based column of the value's first character that is no blank; the
// column behind "=" when the value is all blanks or missing.
size_t ValueColumn(std::string_view line) {
  std::optional<std::string_view> value = SettingsValue(line);
  size_t equals = line.find('=');
  if (!value) return equals == std::string_view::npos ? 1 : equals + 2;
  auto start = static_cast<size_t>(value->data() - line.data());
  while (start < line.size() && IsBlank(line[start])) ++start;
  return start + 1;
}

// Applies the line, and says whether it changed the field its key names.
bool ApplyAndSayIfChanged(Settings& s, std::string_view line, SettingsKeyMatch m) {
  switch (m.key) {
    case SettingsKey::Logging: {
      const std::string before = s.Logging;
      ApplySettingsLine(s, line);
      return before != s.Logging;
    }
    case SettingsKey::LogDirectory: {
      const std::string before = s.LogDirectory;
      ApplySettingsLine(s, line);
      return before != s.LogDirectory;
    }
    case SettingsKey::FunctionKey: {
      const int16_t before = s.F[m.functionKey - 1];
      ApplySettingsLine(s, line);
      return before != s.F[m.functionKey - 1];
    }
    case SettingsKey::None: break;
  }
  ApplySettingsLine(s, line);
  return false;
}

// The number a function-key line gives, as it writes it: the sign and
// digits at the start of its value, which the run holds within 16 bits.
std::string NumberAsWritten(std::string_view line) {
  std::optional<std::string_view> value = SettingsValue(line);
  if (!value) return {};
  size_t start = 0;
  while (start < value->size() && IsSpace((*value)[start])) ++start;
  size_t end = start;
  if (end < value->size() && ((*value)[end] == '+' || (*value)[end] == '-')) ++end;
  while (end < value->size() && IsDigit((*value)[end])) ++end;
  return std::string(value->substr(start, end - start));
}

// The key as the line writes it: what comes before its first "=" (the whole
// line without one), without the blanks and the line end behind it.
std::string_view WrittenKey(std::string_view line) {
  std::string_view key = line.substr(0, line.find('='));
  const size_t end = key.find_last_not_of(" \t\r\n");
  return end == std::string_view::npos ? std::string_view{} : key.substr(0, end + 1);
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Whether the line gives the field its key names a value, whether or not
// that value is the one the field holds already: the line applied to copies
// whose field holds one and then another stand-in, of which a line that
// gives a value replaces at least one.
bool GivesAValue(const Settings& s, std::string_view line, SettingsKeyMatch m) {
  auto replaces = [&s, line](auto field, auto a, auto b) {
    for (const auto& standIn : {a, b}) {
      Settings probe = s;
      field(probe) = standIn;
      ApplySettingsLine(probe, line);
      if (field(probe) != standIn) return true;
    }
    return false;
  };
  switch (m.key) {
    case SettingsKey::Logging:
      return replaces([](Settings& p) -> std::string& { return p.Logging; }, std::string("\x01"),
                      std::string("\x02"));
    case SettingsKey::LogDirectory:
      return replaces([](Settings& p) -> std::string& { return p.LogDirectory; },
                      std::string("\x01"), std::string("\x02"));
    case SettingsKey::FunctionKey: {
      const size_t key = static_cast<size_t>(m.functionKey) - 1;
      // The first line for a key gives it a value, "not assigned" at least.
      if (s.F[key] == 0) return true;
      return replaces([key](Settings& p) -> int16_t& { return p.F[key]; }, int16_t{1}, int16_t{2});
    }
    case SettingsKey::None: break;
  }
  return false;
}

// The value of a line, without the blanks around it, when it is there but
// is not a plain number (an optional sign and digits): a letter, a control
// byte or anything behind the digits. Nothing for a number or no value.
std::optional<std::string_view> NotANumber(std::string_view line) {
  std::optional<std::string_view> value = SettingsValue(line);
  if (!value) return std::nullopt;
  constexpr std::string_view BLANKS = " \t\r\n";
  const size_t first = value->find_first_not_of(BLANKS);
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view text = value->substr(first, value->find_last_not_of(BLANKS) - first + 1);
  std::string_view digits = text;
  if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
    return std::nullopt;
  return text;
}

// A function-key line whose value is not a number: the run reads what
// digits it finds at the start, or passes the line over.
void WarnNotANumber(FileCheck& check, size_t number, std::string_view line, const Settings& s,
                    int functionKey) {
  std::optional<std::string_view> text = NotANumber(line);
  if (!text) return;
  const std::string name = "F" + std::to_string(functionKey);
  const int16_t now = s.F[functionKey - 1];
  std::string readAs;
  if (ReadSettingsNumber(*text))
    readAs = "it is read as " + std::to_string(now == NOT_ASSIGNED ? 0 : now);
  else if (now == NOT_ASSIGNED)
    readAs = "it is read as 0 (no errorlevel)";
  else
    readAs = "the line is passed over and " + name + " stays " + std::to_string(now);
  check.Add(number, ValueColumn(line), Severity::Warning,
            name + " value " + Quoted(*text) + " is not a number; " + readAs);
}

bool IsSingleLetterYesOrNo(const std::string& word) {
  return word.size() == 1 && (word[0] == 'Y' || word[0] == 'y' || word[0] == 'N' || word[0] == 'n');
}

void AddProblem(FileCheck& check, const Settings& s, const Origins& origins,
                const SettingsProblem& p) {
  const Origin& at = origins[FieldIndex(p.key, p.functionKey)];
  std::string name = FieldName(p.key, p.functionKey);
  switch (p.rule) {
    case SettingsRule::ValueMissing:
      if (p.key == SettingsKey::FunctionKey) {
        check.Add(
            0, 0, Severity::Error,
            "no " + name + " value (every key from F1 to F10 needs a line; 0 for no errorlevel)");
      } else if (p.key == SettingsKey::Logging) {
        check.Add(0, 0, Severity::Error,
                  "no Logging value (a Logging line with Y or N is required)");
      } else {
        check.Add(0, 0, Severity::Error,
                  "no LogDirectory value (a LogDirectory line is required; none for no directory)");
      }
      return;
    case SettingsRule::LoggingNotYesOrNo:
      check.Add(at.line, at.column, Severity::Error,
                "Logging " + Quoted(s.Logging) + " begins with neither Y nor N");
      return;
    case SettingsRule::LogDirectoryTooShort:
      check.Add(at.line, at.column, Severity::Error,
                "LogDirectory " + Quoted(s.LogDirectory) + " is shorter than 3 characters");
      return;
    case SettingsRule::LogDirectoryNoFullPath:
      check.Add(
          at.line, at.column, Severity::Error,
          "LogDirectory " + Quoted(s.LogDirectory) +
              " gives no full path (a drive letter needs a path from the root, \"..\" must not "
              "climb above the root, and the full path must fit in 79 characters)");
      return;
    case SettingsRule::ErrorlevelOutOfRange:
      // As written: a number beyond 16 bits is held at the limit, which
      // the operator never wrote.
      check.Add(at.line, at.column, Severity::Error,
                name + " errorlevel " +
                    (at.number.empty() ? std::to_string(s.F[p.functionKey - 1]) : at.number) +
                    " is outside 100..250 (0 for no errorlevel)");
      return;
  }
}

}  // namespace

SettingsCheck CheckSettings(const WorkDir& dir, TextFile& file) {
  SettingsCheck result;
  FileCheck& check = result.file;
  check.opened = true;
  // Room for a finding on every field without growing.
  check.diagnostics.reserve(16);
  Settings& s = result.settings;
  Origins origins{};

  // The line that last gave each field a value; 0 while none did.
  std::array<size_t, 12> givenBy{};

  std::string line;
  size_t number = 0;
  while (std::optional<PhysicalLine> read = ReadPhysicalLine(file, line, SETTINGS_LINE_KEEP)) {
    ++number;
    check.WarnLongLine(number, read->length, SETTINGS_LINE_KEEP, "count");
    SettingsKeyMatch match = MatchSettingsKey(line);
    if (match.key != SettingsKey::None) {
      ++check.lines;
      // A key is matched by its first characters: "F11" sets F1, and
      // "LoggingOld" sets Logging.
      const std::string name = FieldName(match.key, match.functionKey);
      const std::string_view written = WrittenKey(line);
      if (!SameNoCase(written, name))
        check.Add(number, 1, Severity::Warning,
                  "key " + Quoted(written) + " is read as " + name +
                      " (a key is matched by its first characters)");
      size_t& given = givenBy[FieldIndex(match.key, match.functionKey)];
      if (GivesAValue(s, line, match)) {
        if (given != 0)
          check.Add(number, ValueColumn(line), Severity::Warning,
                    name + " is given again; this value replaces that of line " +
                        std::to_string(given) + " (the last line for a key counts)");
        given = number;
      }
    }
    if (ApplyAndSayIfChanged(s, line, match))
      origins[FieldIndex(match.key, match.functionKey)] = {number, ValueColumn(line),
                                                           NumberAsWritten(line)};
    if (match.key == SettingsKey::FunctionKey)
      WarnNotANumber(check, number, line, s, match.functionKey);
  }

  for (const SettingsProblem& p : SettingsProblems(dir, s)) AddProblem(check, s, origins, p);

  if (!s.Logging.empty() && !IsSingleLetterYesOrNo(s.Logging)) {
    char first = s.Logging[0];
    if (first == 'Y' || first == 'y' || first == 'N' || first == 'n')
      check.Add(origins[0].line, origins[0].column, Severity::Warning,
                "Logging " + Quoted(s.Logging) + " is not Y or N; it is read as " +
                    std::string(1, (first == 'Y' || first == 'y') ? 'Y' : 'N'));
  }

  // A script cannot tell the key's errorlevel from the timer stopped by a
  // signal when the two give the same exit code.
  for (int key = 1; key <= 10; ++key) {
    const int16_t level = s.F[key - 1];
    const char* sig = StoppingSignalOfExitCode(level);
    if (!sig) continue;
    const Origin& at = origins[FieldIndex(SettingsKey::FunctionKey, key)];
    check.Add(at.line, at.column, Severity::Warning,
              "F" + std::to_string(key) + " errorlevel " + std::to_string(level) +
                  " is also the exit code of a timer stopped by " + sig +
                  "; a script cannot tell the key from the stop");
  }

  result.logDirectoryLine = origins[1].line;
  result.logDirectoryColumn = origins[1].column;
  SortByLine(check);
  return result;
}

SettingsCheck CheckSettingsFile(const WorkDir& dir, const FileReader& reader) {
  FileFailure failure;
  std::unique_ptr<TextFile> file =
      TextFile::Open(dir, SETTINGS_FILE, OpenMode::Read, &failure, reader);
  if (!file) {
    SettingsCheck result;
    result.file.Add(0, 0, Severity::Error, "cannot be opened: " + failure.reason);
    return result;
  }
  SettingsCheck result = CheckSettings(dir, *file);
  file->Close();
  if (file->ReadFailed()) {
    // What was read is not the file: findings about it would mislead.
    FileCheck failed;
    failed.opened = true;
    failed.lines = result.file.lines;
    failed.Add(0, 0, Severity::Error, "cannot be read: " + file->Failure().reason);
    result.file = std::move(failed);
  }
  return result;
}

}  // namespace zv
