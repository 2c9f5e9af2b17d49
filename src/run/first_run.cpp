/*
 * Builds the hint lines shown when ZVTIMER.INI or ZVTIMER.CFG is missing. MissingFileHints first
 * looks in the directory for names that match without regard to case. An exact match gives no
 * hint, and other spellings give one rename hint each. Otherwise it points to the installed
 * examples if that directory opens, else to the source tree's examples, else names both places.
 * The manual is named with man -l when the source tree's page is there.
 */
#include "run/first_run.h"

#include <string_view>
#include <utility>

#include "dos/dos_files.h"
#include "platform/files.h"

namespace zv {
namespace {

// A directory counts as present when WorkDir::Open succeeds on it. The failure detail is dropped.
bool IsDirectory(const std::string& path) {
  FileFailure unused;
  const std::optional<WorkDir> dir = WorkDir::Open(path, "", &unused);
  return dir.has_value();
}

// Splits at the last slash into a directory and a name, so a path with no slash is never found.
bool IsFile(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return false;
  FileFailure unused;
  const std::optional<WorkDir> dir = WorkDir::Open(path.substr(0, slash), "", &unused);
  return dir && NameExists(*dir, path.substr(slash + 1));
}

// A path as a shell takes it back: in single quotes unless it is plain.
std::string ForShell(const std::string& path) {
  constexpr std::string_view PLAIN =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,:@";
  // An empty path is quoted too, giving '' rather than nothing.
  if (!path.empty() && path.find_first_not_of(PLAIN) == std::string::npos) return path;
  std::string quoted = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens, so it's becomes
  // 'it'\''s'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

// Both places come from build-time macros. The manual page is looked for at the source root as
// zvtimer.1.
ExamplePlaces BuiltExamplePlaces() {
  const std::string source = ZV_SOURCE_DIR;
  return {ZV_INSTALLED_EXAMPLES, source + "/examples", source + "/zvtimer.1"};
}

std::vector<std::string> MissingFileHints(const WorkDir& dir, const std::string& name,
                                          const ExamplePlaces& places) {
  // The search matches without regard to case, as DOS names are.
  std::vector<std::string> others;
  for (const MatchingName& found : FindMatchingNames(dir, name)) {
    // An exact-case file exists, so the missing-file error has another cause and a hint would
    // mislead.
    if (found.name == name) return {};
    others.push_back(found.name);
  }
  // One rename hint for each other spelling found, such as zvtimer.ini and ZvTimer.Cfg.
  if (!others.empty()) {
    std::vector<std::string> hints;
    hints.reserve(others.size());
    for (const std::string& other : others) {
      std::string hint = other;
      hint += " is there, but the timer's files are named in upper case: rename it ";
      hint += name;
      hints.push_back(std::move(hint));
    }
    return hints;
  }
  // The package's examples where it is installed, else those of the source
  // tree this program was built from.
  if (IsDirectory(places.installed))
    return {"example files to start from are in " + places.installed + "; the manual: man zvtimer"};
  // Only when the installed examples are missing.
  if (IsDirectory(places.source)) {
    std::string manual = "man zvtimer";
    // The source tree's own page is named by its path, quoted for the shell. Otherwise the
    // installed manual is named.
    if (IsFile(places.sourceManual)) manual = "man -l " + ForShell(places.sourceManual);
    return {"example files to start from are in " + places.source + "; the manual: " + manual};
  }
  // Neither directory opens: both places are named so the operator can look.
  return {"example files to start from come with the package (" + places.installed +
          ") and the source (examples/); the manual: man zvtimer"};
}

}  // namespace zv
