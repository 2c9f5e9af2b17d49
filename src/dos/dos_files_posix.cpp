// The DOS file services on POSIX: the record replaced by a rename, delete,
// the 8.3 search of the working directory and full paths from the root.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_files.h"
#include "dos/dos_text.h"
#include "dos/text_file.h"
#include "platform/files.h"
#include "platform/work_dir.h"
#include "text/dos_path.h"

namespace zv {

std::string TemporaryName(const std::string& path) {
  // Six letters another user cannot guess ahead and plant.
  static constexpr char LETTERS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<size_t> letter(0, sizeof LETTERS - 2);
  std::string name = path + ".tmp-";
  for (int i = 0; i < 6; ++i) name += LETTERS[letter(random)];
  return name;
}

void RemoveStaleTemporaries(const WorkDir& dir, const std::string& path, int64_t now,
                            int64_t minAge) {
  // A temporary of TemporaryName's: the prefix and six of its letters.
  const std::string prefix = path + ".tmp-";
  constexpr size_t LETTERS = 6;
  const int fd = ::openat(dir.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* entries = ::fdopendir(fd);
  if (!entries) {
    ::close(fd);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + LETTERS || !name.starts_with(prefix)) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
      continue;
    struct stat st;
    if (::fstatat(dir.fd(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid() &&
        st.st_mtime < now - minAge)
      stale.emplace_back(name);
  }
  ::closedir(entries);
  for (const std::string& name : stale) ::unlinkat(dir.fd(), name.c_str(), 0);
}

bool RenameOver(const WorkDir& dir, const std::string& from, const std::string& to,
                FileFailure* failure) {
  if (::renameat(dir.fd(), from.c_str(), dir.fd(), to.c_str()) == 0) return true;
  *failure = ErrnoFailure(to, errno);
  return false;
}

namespace {

// A new file of its own beside `path` (never through a symlink), as mkstemp
// makes one, but in the working directory, under a TemporaryName. -1 with
// errno set when none can be made.
int CreateTemporary(const WorkDir& dir, const std::string& path, std::string& name) {
  for (int tried = 0; tried < 100; ++tried) {
    name = TemporaryName(path);
    int fd;
    do {
      fd = ::openat(dir.fd(), name.c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool ReplaceFileAtomically(const WorkDir& dir, const std::string& path, std::string_view text,
                           FileFailure* failure) {
  // The temporary is a new file of its own (never through a symlink); the
  // rename then replaces the name itself, not a file a link points at.
  std::string name;
  int fd = CreateTemporary(dir, path, name);
  if (fd < 0) {
    // Named after the file the operator knows; the temporary never existed.
    *failure = ErrnoFailure(path, errno);
    return false;
  }

  // The new file is this user's own: it gets the permissions of a file
  // created the ordinary way (mkstemp alone would leave it readable by its
  // owner only), narrowed to the old file's read and write bits. Nothing
  // more: in a shared directory another user may have planted the old file
  // with set-user-ID or execute bits for the timer to hand on.
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t perms = 0666 & ~mask;
  struct stat st;
  if (::fstatat(dir.fd(), path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
    perms &= st.st_mode;

  std::string bytes;
  AppendDosText(bytes, text);
  bool ok = ::fchmod(fd, perms) == 0 && WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
  if (!ok) *failure = ErrnoFailure(path, errno);
  if (::close(fd) != 0 && errno != EINTR && ok) {
    *failure = ErrnoFailure(path, errno);
    ok = false;
  }
  if (ok && ::renameat(dir.fd(), name.c_str(), dir.fd(), path.c_str()) != 0) {
    *failure = ErrnoFailure(path, errno);
    ok = false;
  }
  if (!ok) {
    ::unlinkat(dir.fd(), name.c_str(), 0);
    return false;
  }

  // Make the rename itself durable. The new file is in place by now, so a
  // directory that cannot be synced (some file systems refuse) is no failure.
  size_t slash = path.find_last_of('/');
  std::string parent =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int dfd = ::openat(dir.fd(), parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool DeleteFile(const WorkDir& dir, const std::string& path) {
  return ::unlinkat(dir.fd(), path.c_str(), 0) == 0;
}

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

namespace {

// Calls `take(fd, name)` for each name of the working directory that matches
// `pattern`, fd being the directory open for reading. Dotfiles stand in for
// DOS's hidden files and are passed over. `entries`, when given, counts the
// entries read.
template <typename Take>
void EachMatchingName(const WorkDir& workDir, std::string_view pattern, size_t* entries,
                      Take take) {
  if (entries) *entries = 0;
  // The search covers the working directory only.
  if (pattern.empty() || pattern.find_first_of("/\\") != std::string_view::npos) return;
  // Opened anew for reading: the working directory's own descriptor may be
  // a handle that cannot read, and fdopendir takes over what it is given.
  const int fd = ::openat(workDir.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (dirent* e = ::readdir(dir)) {
    if (entries) ++*entries;
    std::string_view name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    // A large directory is read through in full: a first letter that
    // cannot match spares the whole comparison.
    if (pattern[0] != '?' && pattern[0] != '*' && Upper(pattern[0]) != Upper(name[0])) continue;
    if (!MatchDosName(pattern, name)) continue;
    take(fd, name);
  }
  ::closedir(dir);
}

// Ties ("a.1" beside "A.1") fall back to the bytes on disk, so that the
// same directory always gives the same answer.
bool SortsBefore(const std::string& key, std::string_view name, const std::string& otherKey,
                 std::string_view other) {
  return key < otherKey || (key == otherKey && name < other);
}

}  // namespace

std::optional<std::string> FindFirstFile(const WorkDir& workDir, std::string_view pattern,
                                         size_t* entries) {
  std::optional<std::string> best;
  std::string bestKey;
  EachMatchingName(workDir, pattern, entries, [&](int fd, std::string_view name) {
    std::string key = DosNameKey(name);
    if (best && !SortsBefore(key, name, bestKey, *best)) return;
    struct stat st;
    if (::fstatat(fd, std::string(name).c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return;
    best = std::string(name);
    bestKey = std::move(key);
  });
  return best;
}

std::vector<MatchingName> FindMatchingNames(const WorkDir& workDir, std::string_view pattern) {
  std::vector<MatchingName> found;
  EachMatchingName(workDir, pattern, nullptr, [&](int fd, std::string_view name) {
    const std::string path(name);
    NameKind kind = NameKind::Other;
    struct stat st;
    if (::fstatat(fd, path.c_str(), &st, 0) == 0) {
      if (S_ISREG(st.st_mode)) kind = NameKind::Regular;
      if (S_ISDIR(st.st_mode)) kind = NameKind::Directory;
      if (S_ISFIFO(st.st_mode)) kind = NameKind::Fifo;
    } else if (::fstatat(fd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      kind = NameKind::DanglingLink;
    }
    found.push_back({path, kind});
  });
  std::sort(found.begin(), found.end(), [](const MatchingName& a, const MatchingName& b) {
    return SortsBefore(DosNameKey(a.name), a.name, DosNameKey(b.name), b.name);
  });
  return found;
}

std::optional<std::string> FullPath(const WorkDir& dir, std::string_view path, size_t size) {
  std::vector<std::string> parts;

  bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  if (!absolute) {
    if (!dir.fullPath() || !AddPathParts(parts, *dir.fullPath())) return std::nullopt;
  }
  if (!AddPathParts(parts, path)) return std::nullopt;

  std::string out;
  for (const auto& p : parts) out += "/" + p;
  if (out.empty()) out.push_back('/');
  if (out.size() + 1 > size) return std::nullopt;
  return out;
}

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::optional<std::string> FullDosPath(const WorkDir& dir, std::string_view path, size_t size) {
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
    std::string_view rest = path.substr(2);
    if (rest.empty() || !IsSeparator(rest[0]) || size < 2) return std::nullopt;
    std::optional<std::string> full = FullPath(dir, rest, size - 2);
    if (!full) return std::nullopt;
    return std::string(path.substr(0, 2)) + *full;
  }
  return FullPath(dir, path, size);
}

std::optional<std::string> PathFromWorkDir(const WorkDir& dir, std::string_view path, size_t size) {
  std::optional<std::string> full = FullDosPath(dir, path, size);
  if (!full || path.empty() || IsSeparator(path[0]) || (*full)[0] != '/') return full;
  std::vector<std::string> parts;
  for (const std::string_view part : PathNames(path)) {
    // Above the directory, ".." stays: it is walked up from the directory.
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "/") + part;
  return out;
}

std::optional<std::string> PathInDirectory(std::string_view directory, std::string_view name) {
  // FullDosPath keeps a drive letter and colon in front ("X:/dir"); every
  // other directory is empty or begins at the root, where "/:dir" is a
  // directory whose name begins with a colon, not a drive.
  if (directory.size() >= 2 && directory[0] != '/' && directory[1] == ':') return std::nullopt;
  if (directory.empty()) return std::string(name);
  return std::string(directory) + "/" + std::string(name);
}

}  // namespace zv
