#pragma once
// Text files the DOS way: "\n" goes to disk as CR LF; reading drops every CR
// and ends the file at a Ctrl-Z; a UTF-8 byte-order mark at the start of a
// file (Windows editors save one) is passed over. A file is read as its lines
// are asked for, so that its size does not decide the memory a reader needs.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/work_dir.h"

namespace zv {

// How a file open for reading gets its bytes: from the system, or in a
// test from a disk that fails partway. Whatever reads the operator's files
// is given one, so that a test can hand in its own.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads up to `size` bytes of the file `path`, open on `fd` and read
  // `done` bytes far, into `buf`: the count, 0 at the end of the file, or
  // -1 with errno set.
  virtual std::ptrdiff_t Read(int fd, const std::string& path, size_t done, char* buf,
                              size_t size) const;
};
// The system's reads.
const FileReader& SystemFileReader();

enum class OpenMode {
  Read,          // "rt": fails when missing or no regular file
  ReadNoFollow,  // the same, and fails on a symlink
  Write,         // "wt": create or empty
  Append,        // "at": append, creating when missing
  ReadWrite,     // "w+": create or empty, read and write
  // "wt" into a new file beside the old one, put in its place by a rename
  // when closed: the old file is never missing, and stays when the new one
  // cannot be written whole (or the file is not closed).
  Replace,
};

class TextFile {
 public:
  // nullptr with `failure` set when the file cannot be opened. A file
  // opened for reading gets its bytes through `reader`.
  static std::unique_ptr<TextFile> Open(const WorkDir& dir, const std::string& path, OpenMode mode,
                                        FileFailure* failure,
                                        const FileReader& reader = SystemFileReader());
  // A file open for reading whose content is `bytes` as they would lie on
  // disk: what reads a TextFile can be driven in memory, without a file.
  static std::unique_ptr<TextFile> FromBytes(std::string_view bytes);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // At most n - 1 characters, stopping after a "\n" (kept). false when
  // nothing was read, and from the moment a read of the file failed; `line`
  // is then left unchanged.
  bool ReadLine(std::string& line, size_t n);
  // A read of the file failed (Failure says why): what the file holds is
  // not known whole, and no reader may take it for the end of the file.
  bool ReadFailed() const;
  // The file's name and the system's reason for the first read, write or
  // close that failed; empty while none did.
  const FileFailure& Failure() const;
  // Set when a read finds no more data (also right after a read that returned
  // a last line without "\n"); cleared by a read that gets data or a rewind.
  bool Eof() const;
  void Rewind();

  bool Write(std::string_view text);
  // Sends what was written so far to the file; false when it could not be.
  bool Flush();
  // Flushes and closes; false when data could not be written.
  bool Close();

 private:
  struct Impl;
  explicit TextFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// One physical line of a file written by hand, however long it is.
struct PhysicalLine {
  size_t length = 0;        // its characters, line end included
  bool terminated = false;  // it ends in a line end ("\n")
};
// Reads the next physical line: its first `keep` characters (line end not
// counted) go into `line`, followed by "\n" when the line has one; the rest
// is passed over, so that no tail of a long line is ever read as a line of
// its own. Nothing when the file has no more line (`line` is then
// unchanged) or a read failed (ReadFailed).
std::optional<PhysicalLine> ReadPhysicalLine(TextFile& file, std::string& line, size_t keep);

}  // namespace zv
