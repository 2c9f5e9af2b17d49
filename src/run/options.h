#pragma once
// The command line: nothing for a run of the timer, or one of the commands
// that answer at once and leave every file alone.
#include <string>
#include <vector>

namespace zv {

enum class Command { Run, Help, Version, Check, List, Refused };

inline constexpr int LIST_DEFAULT = 10;
inline constexpr int LIST_MAX = 1000;

struct Options {
  Command command = Command::Run;
  std::string dir;           // --dir DIR for --check and --list; empty: the current directory
  int count = LIST_DEFAULT;  // --list N
  std::string error;         // why the arguments were refused
};

// The arguments behind the program name.
Options ParseOptions(const std::vector<std::string>& args);

}  // namespace zv
