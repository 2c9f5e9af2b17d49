/*
 * Tests MissingFileHints with ExamplePlaces pointing at chosen paths, so the results do not depend
 * on where this build was installed. One test covers case-variant names and the exact name. The
 * other covers which examples directory and manual command are picked, in a scratch tree with a
 * space in its path.
 */
#include "run/first_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// Each file is present only in another case, so each missing name gets one rename hint.
TEST(FirstRun, AFileInAnotherCaseIsNamed) {
  ScratchDir dir;
  WriteBytes(dir / "zvtimer.ini", "Logging = N\n");
  WriteBytes(dir / "ZvTimer.Cfg", "");
  // Paths that do not exist, so only the case-variant hints can appear.
  const ExamplePlaces nowhere{"/nonexistent/a", "/nonexistent/b", "/nonexistent/b.1"};
  EXPECT_EQ(MissingFileHints(dir, "ZVTIMER.INI", nowhere),
            std::vector<std::string>{"zvtimer.ini is there, but the timer's files are named in "
                                     "upper case: rename it ZVTIMER.INI"});
  EXPECT_EQ(MissingFileHints(dir, "ZVTIMER.CFG", nowhere),
            std::vector<std::string>{"ZvTimer.Cfg is there, but the timer's files are named in "
                                     "upper case: rename it ZVTIMER.CFG"});
  // A file that is there under its own name needs no hint: its failure is
  // another.
  WriteBytes(dir / "ZVTIMER.INI", "");
  EXPECT_TRUE(MissingFileHints(dir, "ZVTIMER.INI", nowhere).empty());
}

// An empty scratch directory holds neither file, so the hints come from the example places alone.
TEST(FirstRun, TheExamplesOfThePackageElseOfTheSourceTree) {
  ScratchDir places;
  std::filesystem::create_directories(places / "usr/share/doc/zvtimer/examples");
  // The space in "my src" makes ForShell quote the manual path in single quotes.
  std::filesystem::create_directories(places / "my src/examples");
  WriteBytes(places / "my src/zvtimer.1", "");
  const std::string root = places.path().string();
  const std::string installed = root + "/usr/share/doc/zvtimer/examples";
  const std::string source = root + "/my src/examples";
  struct Case {
    const char* what;
    ExamplePlaces places;
    std::string hint;
  } cases[] = {
      {"the package is installed",
       {installed, source, root + "/my src/zvtimer.1"},
       "example files to start from are in " + installed + "; the manual: man zvtimer"},
      {"only the source tree is there",
       {root + "/none", source, root + "/my src/zvtimer.1"},
       "example files to start from are in " + source + "; the manual: man -l '" + root +
           "/my src/zvtimer.1'"},
      {"neither is there",
       {root + "/none", root + "/gone/examples", root + "/gone/zvtimer.1"},
       "example files to start from come with the package (" + root +
           "/none) and the source (examples/); the manual: man zvtimer"},
  };
  ScratchDir empty;
  for (const Case& c : cases)
    EXPECT_EQ(MissingFileHints(empty, "ZVTIMER.INI", c.places), std::vector<std::string>{c.hint})
        << c.what;
}

}  // namespace
}  // namespace zv
