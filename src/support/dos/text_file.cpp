#include "support/dos/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "support/dos/dos_text.h"
#include "support/files.h"

namespace zv {

namespace {

// Writes are gathered and sent in pieces of about this size, so that an
// event list of many thousand lines costs a few system calls, not one a line.
constexpr size_t WRITE_CHUNK = size_t{64} * 1024;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool ReadAll(int fd, std::string& out) {
  out.clear();
  if (::lseek(fd, 0, SEEK_SET) < 0) return false;
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

struct TextFile::Impl {
  int fd = -1;
  OpenMode mode = OpenMode::Read;
  std::string text;  // decoded content for reading
  size_t pos = 0;    // read position in `text`
  bool eof = false;
  std::string pending;  // encoded bytes not yet written
  bool writeFailed = false;
  std::string path;  // named in the failure of a write
  bool open = true;

  bool Flush() {
    if (fd < 0) return false;
    if (!pending.empty()) {
      if (!WriteAll(fd, pending)) {
        if (!writeFailed) NoteFileFailure(path, errno);
        writeFailed = true;
      }
      pending.clear();
    }
    return !writeFailed;
  }

  // A file open for reading and writing reads what is on disk at its last
  // rewind; a fresh "w+" file starts out empty.
  bool Load() {
    std::string raw;
    if (!ReadAll(fd, raw)) return false;
    text = DecodeDosText(raw);
    pos = 0;
    return true;
  }
};

TextFile::TextFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TextFile::~TextFile() {
  if (impl_ && impl_->open) Close();
}

std::unique_ptr<TextFile> TextFile::Open(const std::string& path, OpenMode mode) {
  auto impl = std::make_unique<Impl>();
  impl->mode = mode;
  switch (mode) {
    case OpenMode::Read:
    case OpenMode::ReadNoFollow: {
      std::optional<std::string> raw =
          ReadRegularFile(path, mode == OpenMode::Read ? Symlinks::Follow : Symlinks::Refuse);
      if (!raw) return nullptr;
      impl->text = DecodeDosText(*raw);
      return std::unique_ptr<TextFile>(new TextFile(std::move(impl)));
    }
    // A writer removes its file and creates it anew, so the file it writes
    // is always its own new regular file.
    case OpenMode::Write: impl->fd = CreateNewFile(path, O_WRONLY); break;
    case OpenMode::ReadWrite: impl->fd = CreateNewFile(path, O_RDWR); break;
    case OpenMode::Append: impl->fd = OpenForAppend(path); break;
  }
  if (impl->fd < 0) return nullptr;
  impl->path = path;
  return std::unique_ptr<TextFile>(new TextFile(std::move(impl)));
}

bool TextFile::ReadLine(std::string& line, size_t n) {
  return ReadDosLine(impl_->text, impl_->pos, impl_->eof, line, n);
}

bool TextFile::Eof() const { return impl_->eof; }

void TextFile::Rewind() {
  Impl& f = *impl_;
  f.eof = false;
  f.pos = 0;
  if (f.mode == OpenMode::ReadWrite) {
    f.Flush();
    if (!f.Load()) f.text.clear();
  }
}

bool TextFile::Write(std::string_view text) {
  Impl& f = *impl_;
  if (f.fd < 0) return false;
  AppendDosText(f.pending, text);
  if (f.pending.size() >= WRITE_CHUNK) return f.Flush();
  return !f.writeFailed;
}

bool TextFile::Close() {
  Impl& f = *impl_;
  if (!f.open) return false;
  f.open = false;
  if (f.fd < 0) return true;  // read whole at the open
  bool ok = f.Flush();
  // close() can be the first to report a failed write (full disk on NFS).
  if (::close(f.fd) != 0 && errno != EINTR) {
    NoteFileFailure(f.path, errno);
    ok = false;
  }
  f.fd = -1;
  return ok;
}

std::optional<PhysicalLine> ReadPhysicalLine(TextFile& file, std::string& line, size_t keep) {
  // Built on the DOS line read, so that it sees the file exactly as every
  // other reader does (CRs dropped, the end at a Ctrl-Z).
  std::string piece;
  if (!file.ReadLine(piece, keep + 2)) return std::nullopt;
  PhysicalLine found;
  found.length = piece.size();
  found.terminated = !piece.empty() && piece.back() == '\n';
  if (found.terminated) {
    line = std::move(piece);
    return found;
  }
  // Longer than `keep` characters, or the file's last line without a line end.
  std::string head = piece.substr(0, std::min(piece.size(), keep));
  constexpr size_t kPiece = size_t{64} * 1024;
  while (file.ReadLine(piece, kPiece)) {
    found.length += piece.size();
    if (!piece.empty() && piece.back() == '\n') {
      found.terminated = true;
      break;
    }
  }
  line = std::move(head);
  if (found.terminated) line += '\n';
  return found;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view text) {
  // mkstemp creates a new file of its own (never through a symlink); the
  // rename then replaces the name itself, not a file a link points at.
  std::string tmpl = path + ".tmp-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    // Named after the file the operator knows; the temporary never existed.
    NoteFileFailure(path, errno);
    return false;
  }

  // The new file gets the old one's permissions, or those of a file created
  // the ordinary way; mkstemp alone would leave it readable by its owner only.
  mode_t perms;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    perms = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    perms = 0666 & ~mask;
  }

  std::string bytes;
  AppendDosText(bytes, text);
  bool ok = ::fchmod(fd, perms) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (!ok) NoteFileFailure(path, errno);
  if (::close(fd) != 0 && errno != EINTR && ok) {
    NoteFileFailure(path, errno);
    ok = false;
  }
  if (ok && ::rename(name.data(), path.c_str()) != 0) {
    NoteFileFailure(path, errno);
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
  auto addParts = [&parts](std::string_view s) {
    size_t i = 0;
    while (i <= s.size()) {
      size_t j = s.find_first_of("/\\", i);
      if (j == std::string_view::npos) j = s.size();
      std::string_view part = s.substr(i, j - i);
      i = j + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (parts.empty()) return false;
        parts.pop_back();
        continue;
      }
      parts.emplace_back(part);
    }
    return true;
  };

  bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  if (!absolute) {
    std::vector<char> cwd(4096);
    while (!::getcwd(cwd.data(), cwd.size())) {
      if (errno != ERANGE || cwd.size() > (1u << 20)) return std::nullopt;
      cwd.resize(cwd.size() * 2);
    }
    if (!addParts(cwd.data())) return std::nullopt;
  }
  if (!addParts(path)) return std::nullopt;

  std::string out;
  for (const auto& p : parts) out += "/" + p;
  if (out.empty()) out.push_back('/');
  if (out.size() + 1 > size) return std::nullopt;
  return out;
}

}  // namespace zv
