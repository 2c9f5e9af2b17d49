// The file primitives on Windows: CreateFileW under the hood, C runtime
// descriptors (binary mode) on top, so that the text files work on them
// as on POSIX.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files.h"
#include "platform/wide_paths.h"
#include "platform/windows.h"
#include "platform/work_dir.h"

namespace zv {

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The system's words for the error, without the closing full stop and line
// end, as the Unix form has them.
std::string Reason(DWORD err) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
      nullptr);
  std::string out = n > 0 && text ? std::string(text, n) : "Error " + std::to_string(err);
  if (text) LocalFree(text);
  while (!out.empty() &&
         (out.back() == '\n' || out.back() == '\r' || out.back() == '.' || out.back() == ' '))
    out.pop_back();
  return out;
}

FileFailure Failure(std::string_view path, std::string reason) {
  return FileFailure{std::string(path), std::move(reason)};
}

FileFailure LastErrorFailure(std::string_view path) {
  return Failure(path, Reason(GetLastError()));
}

HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition,
            DWORD flags = 0) {
  return CreateFileW(WidePath(path).c_str(), access, share, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// A device (CON, NUL, COM1) or a pipe under a file's name is no file; nor
// is a directory, which CreateFileW opens only when asked to.
bool KeepIfRegular(HANDLE h, std::string_view path, size_t* size, FileFailure* failure) {
  if (GetFileType(h) != FILE_TYPE_DISK) {
    *failure = Failure(path, NOT_REGULAR_REASON);
    CloseHandle(h);
    return false;
  }
  if (size) {
    LARGE_INTEGER s{};
    if (!GetFileSizeEx(h, &s)) {
      *failure = LastErrorFailure(path);
      CloseHandle(h);
      return false;
    }
    *size = s.QuadPart > 0 ? static_cast<size_t>(s.QuadPart) : 0;
  }
  return true;
}

// The handle as a C runtime descriptor that owns it; -1 (handle closed)
// when there is none to be had.
int Descriptor(HANDLE h, std::string_view path, int flags, FileFailure* failure) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  if (fd < 0) {
    *failure = ErrnoFailure(path, EMFILE);
    CloseHandle(h);
  }
  return fd;
}

bool IsLink(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(h, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

int OpenRegularForReading(const WorkDir& dir, const std::string& path, Symlinks symlinks,
                          size_t& size, FileFailure* failure) {
  const DWORD flags = symlinks == Symlinks::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
  HANDLE h = Open(dir.Join(path), GENERIC_READ, SHARE_ALL, OPEN_EXISTING, flags);
  if (h == INVALID_HANDLE_VALUE) {
    *failure = LastErrorFailure(path);
    return -1;
  }
  if (symlinks == Symlinks::Refuse && IsLink(h)) {
    *failure = Failure(path, "Is a symbolic link");
    CloseHandle(h);
    return -1;
  }
  if (!KeepIfRegular(h, path, &size, failure)) return -1;
  return Descriptor(h, path, _O_RDONLY, failure);
}

namespace {

// Reads at most `size` bytes from the start of the file open on `fd`, then
// closes it; a file that shrinks meanwhile gives what it still holds.
std::optional<std::string> ReadAndClose(int fd, size_t size, const std::string& path,
                                        FileFailure* failure) {
  std::string out(size, '\0');
  size_t got = 0;
  while (got < size) {
    const int n =
        _read(fd, out.data() + got, static_cast<unsigned>(std::min<size_t>(size - got, 1u << 30)));
    if (n < 0) {
      *failure = ErrnoFailure(path, errno);
      _close(fd);
      return std::nullopt;
    }
    if (n == 0) break;  // shrunk meanwhile
    got += static_cast<size_t>(n);
  }
  _close(fd);
  out.resize(got);
  return out;
}

}  // namespace

std::optional<std::string> ReadRegularFile(const WorkDir& dir, const std::string& path,
                                           Symlinks symlinks, FileFailure* failure) {
  size_t size = 0;
  const int fd = OpenRegularForReading(dir, path, symlinks, size, failure);
  if (fd < 0) return std::nullopt;
  return ReadAndClose(fd, size, path, failure);
}

int CreateNewFile(const WorkDir& dir, const std::string& path, int access, FileFailure* failure) {
  // DeleteFileW removes a link itself, never the file it points at.
  if (!DeleteFileW(WidePath(dir.Join(path)).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
    *failure = LastErrorFailure(path);
    return -1;
  }
  const DWORD rights = (access & O_RDWR) ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
  HANDLE h = Open(dir.Join(path), rights, SHARE_ALL, CREATE_NEW);
  if (h == INVALID_HANDLE_VALUE) {
    *failure = LastErrorFailure(path);
    return -1;
  }
  return Descriptor(h, path, 0, failure);
}

int OpenForAppend(const WorkDir& dir, const std::string& path, FileFailure* failure) {
  HANDLE h = Open(dir.Join(path), FILE_APPEND_DATA, SHARE_ALL, OPEN_ALWAYS);
  if (h == INVALID_HANDLE_VALUE) {
    *failure = LastErrorFailure(path);
    return -1;
  }
  if (!KeepIfRegular(h, path, nullptr, failure)) return -1;
  return Descriptor(h, path, _O_APPEND, failure);
}

namespace {

std::optional<std::string> AppendRefusal(const WorkDir& workDir, const std::string& name) {
  const std::string path = workDir.Join(name);
  const std::wstring wide = WidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::string(std::strerror(EISDIR));
    // Opened and closed at once, without creating or truncating: nothing
    // changes.
    HANDLE h =
        CreateFileW(wide.c_str(), FILE_APPEND_DATA, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Reason(GetLastError());
    const bool regular = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    if (!regular) return std::string(NOT_REGULAR_REASON);
    return std::nullopt;
  }
  const DWORD err = GetLastError();
  if (err != ERROR_FILE_NOT_FOUND) return Reason(err);
  // The open would create the file: its directory must be there.
  const size_t cut = path.find_last_of("/\\:");
  std::string dir = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  const DWORD dirAttributes = GetFileAttributesW(WidePath(dir).c_str());
  if (dirAttributes == INVALID_FILE_ATTRIBUTES) return Reason(GetLastError());
  if (!(dirAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::string(std::strerror(ENOTDIR));
  return std::nullopt;
}

}  // namespace

std::optional<FileFailure> WhyNotAppendable(const WorkDir& workDir, const std::string& name) {
  // The path is taken whole, as the system opens it: links on it are
  // followed as Windows follows them.
  std::optional<std::string> why = AppendRefusal(workDir, name);
  if (!why) return std::nullopt;
  return FileFailure{name, *why};
}

void SleepLockPause() { Sleep(LOCK_PAUSE_MS); }

void SleepRecordSettle() { Sleep(RECORD_SETTLE_MS); }

LockResult LockFile(const WorkDir& dir, const std::string& path, int& lockFd, FileFailure* failure,
                    const LockPause& pause) {
  lockFd = -1;
  // Shared with nobody while it is open: the next timer's open fails with a
  // sharing violation until this process ends, however it ends. A look by
  // ProbeLock has it open for an instant, which is waited for: a second.
  // Open for writing where this user may, so that the record can be
  // written; another user's file is locked all the same.
  HANDLE h = INVALID_HANDLE_VALUE;
  int access = _O_RDWR;
  for (int tried = 0;; ++tried) {
    h = Open(dir.Join(path), GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
      h = Open(dir.Join(path), GENERIC_READ, 0, OPEN_ALWAYS);
      access = _O_RDONLY;
    }
    if (h != INVALID_HANDLE_VALUE) break;
    const DWORD err = GetLastError();
    if (err != ERROR_SHARING_VIOLATION && err != ERROR_LOCK_VIOLATION) {
      *failure = Failure(path, Reason(err));
      return LockResult::Failed;
    }
    if (tried == LOCK_TRIES) return LockResult::Held;
    pause();
  }
  if (!KeepIfRegular(h, path, nullptr, failure)) return LockResult::Failed;
  const int fd = Descriptor(h, path, access, failure);
  if (fd < 0) return LockResult::Failed;
  lockFd = fd;
  return LockResult::Locked;
}

LockResult LockDirectory(const WorkDir&, int& dirFd, const LockPause&) {
  // Not needed here: the lock file, open without sharing, can be neither
  // deleted nor replaced while its timer runs.
  dirFd = -1;
  return LockResult::Failed;
}

bool NamesOpenFile(const WorkDir&, const std::string&, int) { return true; }

LockProbe ProbeLock(const WorkDir& dir, const std::string& path, FileFailure* failure) {
  // A timer keeps its lock file open without sharing: a look that fails on
  // sharing finds it held. The directory is not locked here.
  if (path == ".") {
    *failure = Failure(path, "Directories are not locked on Windows");
    return LockProbe::Failed;
  }
  HANDLE h = Open(dir.Join(path), GENERIC_READ, SHARE_ALL, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) return LockProbe::Held;
    if (err == ERROR_FILE_NOT_FOUND) return LockProbe::Free;
    *failure = Failure(path, Reason(err));
    return LockProbe::Failed;
  }
  CloseHandle(h);
  return LockProbe::Free;
}

// The lock file is shared with nobody while its timer runs; the record is
// read once it has ended, by --status.
bool WriteLockRecord(int fd, std::string_view record) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION info{};
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return false;
  // A hard link in the lock file's place shares its contents with another
  // name: nothing is written into it.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || info.nNumberOfLinks != 1) return false;
  OVERLAPPED at{};  // offset 0
  DWORD wrote = 0;
  if (!WriteFile(h, record.data(), static_cast<DWORD>(record.size()), &wrote, &at) ||
      wrote != record.size())
    return false;
  const uint64_t size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size <= record.size()) return true;
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(record.size());
  return SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end) != 0;
}

std::optional<std::string> ReadFreshly(const WorkDir& dir, const std::string& path, size_t limit,
                                       FileFailure* failure) {
  size_t size = 0;
  const int fd = OpenRegularForReading(dir, path, Symlinks::Refuse, size, failure);
  if (fd < 0) return std::nullopt;
  return ReadAndClose(fd, std::min(size, limit), path, failure);
}

int64_t OwnProcessId() { return static_cast<int64_t>(GetCurrentProcessId()); }

void ReleaseLock(int& fd) {
  if (fd >= 0) _close(fd);
  fd = -1;
}

bool RemoveIfPresent(const WorkDir& dir, const std::string& path, FileFailure* failure) {
  if (DeleteFileW(WidePath(dir.Join(path)).c_str())) return true;
  const DWORD err = GetLastError();
  if (err == ERROR_FILE_NOT_FOUND) return true;
  *failure = Failure(path, Reason(err));
  return false;
}

bool NameExists(const WorkDir& dir, const std::string& path) {
  if (GetFileAttributesW(WidePath(dir.Join(path)).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD err = GetLastError();
  return err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND;
}

std::optional<std::string> WhyDirectoryNotWritable(const WorkDir&) {
  // Access lists decide here, and no look short of a write tells them.
  return std::nullopt;
}

std::optional<int64_t> DirectoryModified(const WorkDir& dir) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WidePath(dir.Join(".")).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  // File times count 100 ns from 1601; Unix time counts from 1970.
  constexpr int64_t UNIX_EPOCH_IN_FILE_TIME = 116444736000000000;
  const auto fileTime = static_cast<int64_t>(uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 |
                                             data.ftLastWriteTime.dwLowDateTime);
  return (fileTime - UNIX_EPOCH_IN_FILE_TIME) * 100;
}

void OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1) continue;
    // The lowest free descriptor is the missing one.
    const int got = _open("NUL", _O_RDWR | _O_BINARY);
    if (got >= 0 && got != fd) _close(got);
  }
}

}  // namespace zv
