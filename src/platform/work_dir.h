#pragma once
// The directory a run or a command works in, opened once and passed to
// everything that names a file in it. Relative names are taken against it,
// never against the process's current directory: two runs in one process can
// work in two directories, and a directory renamed under a waiting timer is
// still the one it works in. Absolute names stay absolute.
#include <optional>
#include <string>
#include <string_view>

namespace zv {

struct FileFailure;

class WorkDir {
 public:
  // Opens the directory `path` ("." for the current one), shown in
  // messages as `shownName`: the name the operator gave it, or "" for the
  // current directory named by nobody, whose files are shown by their names
  // alone. Nothing, with `failure` naming `path` and the system's reason,
  // when it is no directory this user can work in.
  static std::optional<WorkDir> Open(const std::string& path, std::string shownName,
                                     FileFailure* failure);
  ~WorkDir();
  WorkDir(WorkDir&& other) noexcept;
  WorkDir& operator=(WorkDir&& other) noexcept;
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  // The directory's full path as it was when opened, symbolic links
  // resolved: what a relative directory setting is made absolute against.
  // Nothing when the system could not tell it.
  const std::optional<std::string>& fullPath() const { return fullPath_; }

  // The name messages give the directory ("" when none is given).
  const std::string& shownName() const { return shownName_; }
  // `path` as messages show it: a name in the directory with the shown name
  // in front ("/srv/timer/ZVTIMER.INI", or "ZVTIMER.INI" with none), an
  // absolute path as it is.
  std::string Shown(std::string_view path) const;

  // Whether the directory was removed while open: no name leads to it any
  // more, and it takes no new file. A renamed directory is not removed.
  bool Removed() const;

#ifdef _WIN32
  // `name` as the system takes it: joined to the directory's full path
  // unless it is absolute or names a drive.
  std::string Join(std::string_view name) const;
#else
  // The descriptor the *at calls resolve relative names against.
  int fd() const { return fd_; }
  // A path that names the directory itself wherever it has moved to, for
  // calls that take no descriptor (a watch).
  std::string SelfPath() const;
#endif

 private:
  WorkDir() = default;
  std::optional<std::string> fullPath_;
  std::string shownName_;
#ifndef _WIN32
  int fd_ = -1;
#endif
};

}  // namespace zv
