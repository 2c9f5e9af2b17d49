#include "dos/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "dos/dos_files.h"
#include "dos/dos_text.h"
#include "platform/files.h"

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

std::ptrdiff_t FileReader::Read(int fd, const std::string&, size_t, char* buf, size_t size) const {
  // The count as unsigned: what the Windows C library's read takes (the
  // callers read a chunk at a time).
  return ::read(fd, buf, static_cast<unsigned>(size));
}

const FileReader& SystemFileReader() {
  static const FileReader SYSTEM;
  return SYSTEM;
}

// A reading file is decoded piece by piece as its lines are asked for, so
// that a large file costs a read buffer, not its whole size, in memory.
constexpr size_t READ_CHUNK = size_t{64} * 1024;
constexpr char CTRL_Z = 26;

struct TextFile::Impl {
  int fd = -1;
  OpenMode mode = OpenMode::Read;
  std::string text;  // decoded content not yet read past, from `pos` on
  size_t pos = 0;    // read position in `text`
  bool eof = false;
  bool atStart = true;      // a byte-order mark here is passed over
  bool streaming = false;   // reading from `fd` as lines are asked for
  size_t size = 0;          // what the file reported at the open: read no further
  size_t remaining = 0;     // of that, not yet read
  bool sourceDone = false;  // nothing more to decode: end of file or Ctrl-Z
  bool readFailed = false;  // a read failed: the rest of the file is unknown
  std::string pending;      // encoded bytes not yet written
  bool writeFailed = false;
  std::string path;  // named in a failure
  // Replace: the working directory, and the new file's name until it is
  // put in place of `path`.
  const WorkDir* dir = nullptr;
  std::string temporary;
  FileFailure failure;  // the first read, write or close that failed
  const FileReader* reader = &SystemFileReader();
  bool open = true;

  void Failed(int err) {
    if (failure.path.empty()) failure = ErrnoFailure(path, err);
  }

  void PassOverMark() {
    atStart = false;
    static constexpr std::string_view MARK = "\xEF\xBB\xBF";
    if (streaming) Fill(MARK.size());
    if (std::string_view(text).substr(pos, MARK.size()) == MARK) pos += MARK.size();
  }

  bool Flush() {
    if (fd < 0) return false;
    if (!pending.empty()) {
      if (!WriteAllBytes(fd, pending)) {
        Failed(errno);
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

  // Decodes more of the file until `need` characters lie ahead of `pos` or
  // the file has no more. A read error ends the reading, but is no end of
  // the file (readFailed, with the failure kept).
  void Fill(size_t need) {
    if (pos > READ_CHUNK && pos * 2 > text.size()) {
      text.erase(0, pos);
      pos = 0;
    }
    char buf[READ_CHUNK];
    while (!sourceDone && text.size() - pos < need) {
      if (remaining == 0) {
        sourceDone = true;
        break;
      }
      const std::ptrdiff_t n =
          reader->Read(fd, path, size - remaining, buf, std::min(sizeof buf, remaining));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        Failed(errno);
        readFailed = true;
      }
      if (n <= 0) {
        sourceDone = true;
        break;
      }
      remaining -= static_cast<size_t>(n);
      const std::string_view raw(buf, static_cast<size_t>(n));
      text += DecodeDosText(raw);
      if (raw.find(CTRL_Z) != std::string_view::npos) sourceDone = true;
    }
  }
};

TextFile::TextFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TextFile::~TextFile() {
  if (!impl_ || !impl_->open) return;
  // A replacement not closed is not known whole: the old file stays.
  if (impl_->mode == OpenMode::Replace && impl_->fd >= 0) {
    ::close(impl_->fd);
    impl_->fd = -1;
    DeleteFile(*impl_->dir, impl_->temporary);
  }
  Close();
}

std::unique_ptr<TextFile> TextFile::Open(const WorkDir& dir, const std::string& path, OpenMode mode,
                                         FileFailure* failure, const FileReader& reader) {
  auto impl = std::make_unique<Impl>();
  impl->mode = mode;
  impl->reader = &reader;
  switch (mode) {
    case OpenMode::Read:
    case OpenMode::ReadNoFollow: {
      // Read as the lines are asked for, and no further than the size the
      // file reports now: a file that grows meanwhile cannot make the read
      // endless.
      size_t size = 0;
      impl->fd = OpenRegularForReading(
          dir, path, mode == OpenMode::Read ? Symlinks::Follow : Symlinks::Refuse, size, failure);
      if (impl->fd < 0) return nullptr;
      impl->streaming = true;
      impl->size = impl->remaining = size;
      impl->path = path;
      return std::unique_ptr<TextFile>(new TextFile(std::move(impl)));
    }
    // A writer removes its file and creates it anew, so the file it writes
    // is always its own new regular file.
    case OpenMode::Write: impl->fd = CreateNewFile(dir, path, O_WRONLY, failure); break;
    case OpenMode::ReadWrite: impl->fd = CreateNewFile(dir, path, O_RDWR, failure); break;
    case OpenMode::Append: impl->fd = OpenForAppend(dir, path, failure); break;
    case OpenMode::Replace:
      impl->dir = &dir;
      impl->temporary = TemporaryName(path);
      impl->fd = CreateNewFile(dir, impl->temporary, O_WRONLY, failure);
      // Named after the file the operator knows; the temporary never was.
      if (impl->fd < 0) failure->path = path;
      break;
  }
  if (impl->fd < 0) return nullptr;
  impl->path = path;
  return std::unique_ptr<TextFile>(new TextFile(std::move(impl)));
}

std::unique_ptr<TextFile> TextFile::FromBytes(std::string_view bytes) {
  auto impl = std::make_unique<Impl>();
  impl->mode = OpenMode::Read;
  impl->text = DecodeDosText(bytes);
  return std::unique_ptr<TextFile>(new TextFile(std::move(impl)));
}

bool TextFile::ReadLine(std::string& line, size_t n) {
  Impl& f = *impl_;
  if (f.atStart && f.mode != OpenMode::ReadWrite) f.PassOverMark();
  if (f.streaming && n > 1) f.Fill(n - 1);
  // Not even the lines before the failure: a reader must not act on a
  // line cut short by it.
  if (f.readFailed) return false;
  return ReadDosLine(f.text, f.pos, f.eof, line, n);
}

bool TextFile::Eof() const { return impl_->eof; }

bool TextFile::ReadFailed() const { return impl_->readFailed; }

const FileFailure& TextFile::Failure() const { return impl_->failure; }

void TextFile::Rewind() {
  Impl& f = *impl_;
  f.eof = false;
  f.pos = 0;
  f.atStart = true;
  f.readFailed = false;
  if (!f.writeFailed) f.failure = FileFailure{};
  if (f.streaming) {
    f.text.clear();
    f.remaining = f.size;
    f.sourceDone = ::lseek(f.fd, 0, SEEK_SET) < 0;
  } else if (f.mode == OpenMode::ReadWrite) {
    f.Flush();
    if (!f.Load()) f.text.clear();
  }
}

bool TextFile::Write(std::string_view text) {
  Impl& f = *impl_;
  if (f.fd < 0 || f.streaming) return false;
  AppendDosText(f.pending, text);
  if (f.pending.size() >= WRITE_CHUNK) return f.Flush();
  return !f.writeFailed;
}

bool TextFile::Flush() {
  Impl& f = *impl_;
  if (f.fd < 0 || f.streaming) return !f.writeFailed;
  return f.Flush();
}

bool TextFile::Close() {
  Impl& f = *impl_;
  if (!f.open) return false;
  f.open = false;
  if (f.fd < 0) return true;  // held in memory
  if (f.streaming) {
    ::close(f.fd);
    f.fd = -1;
    return true;
  }
  bool ok = f.Flush();
  // close() can be the first to report a failed write (full disk on NFS).
  if (::close(f.fd) != 0 && errno != EINTR) {
    f.Failed(errno);
    ok = false;
  }
  f.fd = -1;
  if (f.mode == OpenMode::Replace) {
    FileFailure renamed;
    if (ok && !RenameOver(*f.dir, f.temporary, f.path, &renamed)) {
      if (f.failure.path.empty()) f.failure = renamed;
      ok = false;
    }
    if (!ok) DeleteFile(*f.dir, f.temporary);
  }
  return ok;
}

std::optional<PhysicalLine> ReadPhysicalLine(TextFile& file, std::string& line, size_t keep) {
  // Built on the DOS line read, so that it sees the file exactly as every
  // other reader does (CRs dropped, the end at a Ctrl-Z).
  // Read straight into the caller's line, whose buffer is then reused from
  // line to line.
  if (!file.ReadLine(line, keep + 2)) return std::nullopt;
  PhysicalLine found;
  found.length = line.size();
  found.terminated = !line.empty() && line.back() == '\n';
  if (found.terminated) return found;
  // Longer than `keep` characters, or the file's last line without a line end.
  std::string head = line.substr(0, std::min(line.size(), keep));
  std::string piece;
  constexpr size_t PIECE = size_t{64} * 1024;
  while (file.ReadLine(piece, PIECE)) {
    found.length += piece.size();
    if (!piece.empty() && piece.back() == '\n') {
      found.terminated = true;
      break;
    }
  }
  if (file.ReadFailed()) return std::nullopt;
  line = std::move(head);
  if (found.terminated) line += '\n';
  return found;
}

}  // namespace zv
