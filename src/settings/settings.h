#pragma once
// ZVTIMER.INI: logging, log directory and the function-key errorlevels.
#include <cstdint>
#include <string>

namespace zv {

constexpr int16_t NOT_ASSIGNED = 999;

struct Settings {
  std::string Logging;
  std::string LogDirectory;
  int16_t F[10] = {};  // F1 .. F10
  bool LoggingOn = false;
  std::string LogPath;
};

// Reads ZVTIMER.INI into the settings; takes the error exit when the file
// cannot be opened.
void LoadSettings();
// Applies the validation rules in order; the first that fails takes the
// error exit with its message.
void ValidateSettings();

const Settings& CurrentSettings();
// Errorlevel of function key n (1..10).
int16_t FunctionKeyErrorlevel(int n);

}  // namespace zv
