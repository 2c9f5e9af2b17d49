#pragma once
// The check of a settings file for an operator: every rule the run applies,
// as an error at the line that gave the value, and warnings for what the run
// accepts but is seldom meant. Findings are returned, never printed.
#include "settings/settings.h"
#include "text/diagnostic.h"

namespace zv {

class TextFile;
class WorkDir;

struct SettingsCheck {
  FileCheck file;     // lines: the lines that name a key
  Settings settings;  // as read, before the validation
  // Where LogDirectory got its value (1-based; 0 when no line set it).
  size_t logDirectoryLine = 0;
  size_t logDirectoryColumn = 0;
};

// Reads the settings from `file` the way the run does and checks them, a
// relative LogDirectory against `dir`.
SettingsCheck CheckSettings(const WorkDir& dir, TextFile& file);
// The same for ZVTIMER.INI in `dir`, read through `reader`; an error alone
// when it cannot be opened or read.
SettingsCheck CheckSettingsFile(const WorkDir& dir, const FileReader& reader);

}  // namespace zv
