#include "support/dos/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "support/dos/dos_text.h"
#include "support/files.h"

namespace zv {

namespace {

// Writes are gathered and sent in pieces of about this size, so that an
// event list of many thousand lines costs a few system calls, not one a line.
constexpr size_t WRITE_CHUNK = size_t{64} * 1024;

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
      if (!WriteAllBytes(fd, pending)) {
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

}  // namespace zv
