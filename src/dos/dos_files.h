#pragma once
// The DOS file services over the working directory: a record replaced whole,
// delete, the 8.3 search, and full paths the DOS way. POSIX and Windows
// twins: dos_files_posix.cpp, dos_files_win.cpp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/work_dir.h"

namespace zv {

// Replaces `path` with `text` (written in text mode) so that a crash at any
// moment leaves the old file or the new one: a temporary file in the same
// directory, flushed to disk, renamed over the old one. false when the new
// file could not be written (`failure` set); the old one then stays.
bool ReplaceFileAtomically(const WorkDir& dir, const std::string& path, std::string_view text,
                           FileFailure* failure);

// true when the file was deleted.
bool DeleteFile(const WorkDir& dir, const std::string& path);

// A name for a new file beside `path` that no one can plant ahead:
// "PATH.tmp-" and six letters from the system's randomness (Windows: the
// process id and a count, with a file created only where none is).
std::string TemporaryName(const std::string& path);
// Removes what a replacement killed between creating its temporary and
// renaming it left beside `path`: each TemporaryName of `path` that is a
// regular file of this user with one link, last written more than `minAge`
// seconds before `now` (a Unix time). A younger one may be a replacement
// still under way; anything else was put there by someone else.
void RemoveStaleTemporaries(const WorkDir& dir, const std::string& path, int64_t now,
                            int64_t minAge);
// Puts the file `from` in place of `to`, which is never missing meanwhile:
// readers see the old file or the new one. false, with `failure` naming
// `to`, when it cannot.
bool RenameOver(const WorkDir& dir, const std::string& from, const std::string& to,
                FileFailure* failure);

// The first regular file of the working directory whose name matches the 8.3
// wildcard pattern without regard to case, in sorted name order.
// `entries`, when given, receives the number of entries the search read.
std::optional<std::string> FindFirstFile(const WorkDir& dir, std::string_view pattern,
                                         size_t* entries = nullptr);

// What a name a search matched names.
enum class NameKind { Regular, Directory, Fifo, DanglingLink, Hidden, Other };
struct MatchingName {
  std::string name;
  NameKind kind = NameKind::Other;
};
// Every name of the working directory that matches `pattern` as
// FindFirstFile matches it, in its order, with what the name holds:
// FindFirstFile takes only a Regular one (a symlink to a regular file is
// one).
std::vector<MatchingName> FindMatchingNames(const WorkDir& dir, std::string_view pattern);

// The absolute form of `path` ("/" and "\" both separate; "." and ".."
// resolved; relative paths taken against the working directory's full path). Empty when
// ".." climbs above the root or the result with its terminator would be
// longer than `size` bytes.
std::optional<std::string> FullPath(const WorkDir& dir, std::string_view path, size_t size);

// The full path of a directory that may begin with a drive letter and
// colon, as this platform has drives: on Windows "D:logs" is taken against
// drive D's current directory, "\logs" against the working directory's drive; POSIX has none, so
// "X:\dir" keeps its drive in front of the resolved path (nothing can be opened there later) and
// "X:dir", which would need the current directory of a drive, has no full
// path. The same failures and size as FullPath.
std::optional<std::string> FullDosPath(const WorkDir& dir, std::string_view path, size_t size);

// The directory `path` as the file functions on `dir` take it: where they
// resolve names from the directory's descriptor (POSIX), a relative `path`
// stays relative, so that it is walked from the directory itself wherever
// that has moved, with "." and "NAME/.." resolved among its own parts and
// "/" and "\" both separating (empty: the directory itself); otherwise,
// and for an absolute path, FullDosPath's result. Nothing where FullDosPath
// gives nothing.
std::optional<std::string> PathFromWorkDir(const WorkDir& dir, std::string_view path, size_t size);

// The file `name` in `directory`, a path from FullDosPath or
// PathFromWorkDir, or empty for the working directory; nothing when the directory names a drive
// this platform does not have.
std::optional<std::string> PathInDirectory(std::string_view directory, std::string_view name);

}  // namespace zv
