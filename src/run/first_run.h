#pragma once
// What an operator whose directory lacks the settings or the schedule is
// told beside the error: a file of that name in another case (the timer's
// files are named in upper case), else where the example files and the
// manual are.
#include <string>
#include <vector>

#include "platform/work_dir.h"

namespace zv {

// Where the example files and the manual page may be.
struct ExamplePlaces {
  std::string installed;     // the examples the package installs
  std::string source;        // the examples of the source tree built from
  std::string sourceManual;  // the manual page of that tree
};
// This build's: the package's examples under the prefix it was configured
// for, and the tree it was built from.
ExamplePlaces BuiltExamplePlaces();

// The hints for `name` (ZVTIMER.INI or ZVTIMER.CFG), missing in `dir`, as
// lines of text without a line end; none when a file of that name is there.
std::vector<std::string> MissingFileHints(const WorkDir& dir, const std::string& name,
                                          const ExamplePlaces& places = BuiltExamplePlaces());

}  // namespace zv
