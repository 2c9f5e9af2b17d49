#pragma once
// The command line: nothing for a run of the timer, or one of the commands
// that answer at once and leave every file alone. Options are written as GNU
// tools write them: long options with "--opt=value" or "--opt value", the
// short forms -h and -V, and "--" to end the options.
#include <string>
#include <vector>

namespace zv {

enum class Command { Run, Help, Version, Check, List, Status, Refused };

inline constexpr int LIST_DEFAULT = 10;
inline constexpr int LIST_MAX = 1000;

struct Options {
  Command command = Command::Run;
  std::string dir;           // --dir DIR; empty: the current directory
  int count = LIST_DEFAULT;  // --list N
  bool strict = false;       // --check --strict: warnings fail the check too
  bool json = false;         // --json: --check, --list or --status answer in JSON
  bool reload = false;       // --reload: a run plans anew when its files are saved
  std::string error;         // why the arguments were refused
};

// The arguments behind the program name.
Options ParseOptions(const std::vector<std::string>& args);

}  // namespace zv
