// The DOS file services on POSIX: the record replaced by a rename, delete,
// the 8.3 search of the working directory and full paths from the root.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "support/dos/dos_path.h"
#include "support/dos/dos_text.h"
#include "support/dos/text_file.h"
#include "support/files.h"

namespace zv {

bool ReplaceFileAtomically(const std::string& path, std::string_view text, FileFailure* failure) {
  // mkstemp creates a new file of its own (never through a symlink); the
  // rename then replaces the name itself, not a file a link points at.
  std::string tmpl = path + ".tmp-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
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
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) perms &= st.st_mode;

  std::string bytes;
  AppendDosText(bytes, text);
  bool ok = ::fchmod(fd, perms) == 0 && WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
  if (!ok) *failure = ErrnoFailure(path, errno);
  if (::close(fd) != 0 && errno != EINTR && ok) {
    *failure = ErrnoFailure(path, errno);
    ok = false;
  }
  if (ok && ::rename(name.data(), path.c_str()) != 0) {
    *failure = ErrnoFailure(path, errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(name.data());
    return false;
  }

  // Make the rename itself durable. The new file is in place by now, so a
  // directory that cannot be synced (some file systems refuse) is no failure.
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<std::string> FindFirstFile(std::string_view pattern, size_t* entries) {
  if (entries) *entries = 0;
  // The search covers the current directory only.
  if (pattern.empty() || pattern.find_first_of("/\\") != std::string_view::npos)
    return std::nullopt;
  DIR* dir = ::opendir(".");
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  std::string bestKey;
  while (dirent* e = ::readdir(dir)) {
    if (entries) ++*entries;
    std::string_view name = e->d_name;
    // Dotfiles stand in for DOS's hidden files.
    if (name.empty() || name[0] == '.') continue;
    // A large directory is read through in full: a first letter that
    // cannot match spares the whole comparison.
    if (pattern[0] != '?' && pattern[0] != '*' && Upper(pattern[0]) != Upper(name[0])) continue;
    if (!MatchDosName(pattern, name)) continue;
    std::string key = DosNameKey(name);
    // Ties ("a.1" beside "A.1") fall back to the bytes on disk, so that the
    // same directory always gives the same answer.
    if (best && (key > bestKey || (key == bestKey && name >= *best))) continue;
    struct stat st;
    if (::stat(e->d_name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    best = std::string(name);
    bestKey = std::move(key);
  }
  ::closedir(dir);
  return best;
}

std::optional<std::string> FullPath(std::string_view path, size_t size) {
  std::vector<std::string> parts;

  bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  if (!absolute) {
    std::vector<char> cwd(4096);
    while (!::getcwd(cwd.data(), cwd.size())) {
      if (errno != ERANGE || cwd.size() > (1u << 20)) return std::nullopt;
      cwd.resize(cwd.size() * 2);
    }
    if (!AddPathParts(parts, cwd.data())) return std::nullopt;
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

std::optional<std::string> FullDosPath(std::string_view path, size_t size) {
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
    std::string_view rest = path.substr(2);
    if (rest.empty() || !IsSeparator(rest[0]) || size < 2) return std::nullopt;
    std::optional<std::string> full = FullPath(rest, size - 2);
    if (!full) return std::nullopt;
    return std::string(path.substr(0, 2)) + *full;
  }
  return FullPath(path, size);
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
