#pragma once
// The commands that answer at once instead of waiting: the check of the
// settings and schedule files, and the list of the events to come. Both
// read the files of the current directory and write nothing.
#include <string>
#include <string_view>

namespace zv {

struct CommandOutput {
  std::string out;  // for standard output
  int exitCode = 0;
};

// `shownDir` goes in front of the file names in what is printed ("" or a
// directory with its trailing "/").
CommandOutput RunCheckCommand(std::string_view shownDir);

}  // namespace zv
