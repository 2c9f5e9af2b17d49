// The DOS file services on Windows: the record replaced with MoveFileExW,
// delete, the 8.3 search with FindFirstFileW and full paths with drives.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_files.h"
#include "dos/dos_text.h"
#include "dos/text_file.h"
#include "platform/files.h"
#include "platform/wide_paths.h"
#include "platform/windows.h"
#include "platform/work_dir.h"

namespace zv {

namespace {

bool WriteHandle(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::string TemporaryName(const std::string& path) {
  static unsigned counter = 0;
  return path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

void RemoveStaleTemporaries(const WorkDir& dir, const std::string& path, int64_t now,
                            int64_t minAge) {
  // This twin's TemporaryName: the prefix, the process id, "-", a count.
  const std::string prefix = path + ".tmp-";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(WidePath(dir.Join(prefix + "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> stale;
  do {
    const std::wstring name = found.cFileName;
    const size_t dash = name.find(L'-', prefix.size());
    const auto digits = [&](size_t from, size_t to) {
      return from < to && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from),
                                      name.begin() + static_cast<std::ptrdiff_t>(to),
                                      [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    };
    if (dash == std::wstring::npos || !digits(prefix.size(), dash) ||
        !digits(dash + 1, name.size()))
      continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    // FILETIME counts 100 ns from 1601-01-01.
    const uint64_t ticks = (uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) |
                           found.ftLastWriteTime.dwLowDateTime;
    const int64_t written = static_cast<int64_t>(ticks / 10000000) - 11644473600;
    if (written < now - minAge) stale.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  const std::wstring directory = WidePath(dir.Join(""));
  for (const std::wstring& name : stale) DeleteFileW((directory + name).c_str());
}

bool RenameOver(const WorkDir& dir, const std::string& from, const std::string& to,
                FileFailure* failure) {
  if (MoveFileExW(WidePath(dir.Join(from)).c_str(), WidePath(dir.Join(to)).c_str(),
                  MOVEFILE_REPLACE_EXISTING) != 0)
    return true;
  *failure = ErrnoFailure(to, EACCES);
  return false;
}

bool ReplaceFileAtomically(const WorkDir& dir, const std::string& path, std::string_view text,
                           FileFailure* failure) {
  // A name of this process's own beside the file, so that the move stays
  // within one directory and one volume; CREATE_NEW never opens a file (or
  // a link) that is already there.
  const std::string temporary = dir.Join(TemporaryName(path));
  const std::wstring wideTemporary = WidePath(temporary);
  HANDLE h = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *failure = ErrnoFailure(path, EACCES);
    return false;
  }
  std::string bytes;
  AppendDosText(bytes, text);
  bool ok = WriteHandle(h, bytes) && FlushFileBuffers(h);
  if (!CloseHandle(h)) ok = false;
  // The move replaces the name itself; with WRITE_THROUGH it is on disk
  // when the call returns.
  if (ok) {
    ok = MoveFileExW(wideTemporary.c_str(), WidePath(dir.Join(path)).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!ok) {
    *failure = ErrnoFailure(path, EIO);
    DeleteFileW(wideTemporary.c_str());
  }
  return ok;
}

bool DeleteFile(const WorkDir& dir, const std::string& path) {
  return DeleteFileW(WidePath(dir.Join(path)).c_str()) != 0;
}

namespace {

// Calls `take(found, name)` for each name of the working directory that
// matches `pattern`. `entries`, when given, counts the entries read.
template <typename Take>
void EachMatchingName(const WorkDir& dir, std::string_view pattern, size_t* entries, Take take) {
  if (entries) *entries = 0;
  // The search covers the working directory only.
  if (pattern.empty() || pattern.find_first_of("/\\:") != std::string_view::npos) return;
  WIN32_FIND_DATAW found{};
  // Windows narrows the search by the pattern (against long and 8.3
  // names); the DOS rules then decide, as on every platform.
  HANDLE search = FindFirstFileW(WidePath(dir.Join(std::string(pattern))).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (entries) ++*entries;
    std::string name = NarrowPath(found.cFileName);
    if (name.empty() || !MatchDosName(pattern, name)) continue;
    take(found, std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

NameKind KindOf(const WIN32_FIND_DATAW& found) {
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return NameKind::Directory;
  if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
    return NameKind::Hidden;
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return NameKind::Other;
  return NameKind::Regular;
}

// Ties ("a.1" beside "A.1") fall back to the bytes of the names.
bool SortsBefore(const std::string& key, std::string_view name, const std::string& otherKey,
                 std::string_view other) {
  return key < otherKey || (key == otherKey && name < other);
}

}  // namespace

std::optional<std::string> FindFirstFile(const WorkDir& dir, std::string_view pattern,
                                         size_t* entries) {
  std::optional<std::string> best;
  std::string bestKey;
  EachMatchingName(dir, pattern, entries, [&](const WIN32_FIND_DATAW& found, std::string name) {
    if (KindOf(found) != NameKind::Regular) return;
    std::string key = DosNameKey(name);
    if (best && !SortsBefore(key, name, bestKey, *best)) return;
    best = std::move(name);
    bestKey = std::move(key);
  });
  return best;
}

std::vector<MatchingName> FindMatchingNames(const WorkDir& dir, std::string_view pattern) {
  std::vector<MatchingName> names;
  EachMatchingName(dir, pattern, nullptr, [&](const WIN32_FIND_DATAW& found, std::string name) {
    names.push_back({std::move(name), KindOf(found)});
  });
  std::sort(names.begin(), names.end(), [](const MatchingName& a, const MatchingName& b) {
    return SortsBefore(DosNameKey(a.name), a.name, DosNameKey(b.name), b.name);
  });
  return names;
}

std::optional<std::string> FullPath(const WorkDir& dir, std::string_view path, size_t size) {
  if (!dir.fullPath()) return std::nullopt;
  return FullWindowsPath(*dir.fullPath(), path, size);
}

std::optional<std::string> FullDosPath(const WorkDir& dir, std::string_view path, size_t size) {
  return FullPath(dir, path, size);
}

std::optional<std::string> PathFromWorkDir(const WorkDir& dir, std::string_view path, size_t size) {
  // Names are joined to the directory's full path here (WorkDir::Join).
  return FullDosPath(dir, path, size);
}

std::optional<std::string> PathInDirectory(std::string_view directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string path(directory);
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  return path + std::string(name);
}

}  // namespace zv
