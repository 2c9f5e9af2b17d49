// Windows: no calls that take a directory handle, so the directory is held
// by its full path, taken when it is opened, and names are joined to it.
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/wide_paths.h"
#include "platform/windows.h"
#include "platform/work_dir.h"

namespace zv {

std::optional<WorkDir> WorkDir::Open(const std::string& path, std::string shownName,
                                     FileFailure* failure) {
  const std::wstring wide = WidePath(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::vector<wchar_t> full(n + 1);
  if (n == 0 ||
      GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr) == 0) {
    *failure = ErrnoFailure(path, ENOENT);
    return std::nullopt;
  }
  const DWORD attributes = GetFileAttributesW(full.data());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = GetLastError();
    *failure = ErrnoFailure(path, err == ERROR_ACCESS_DENIED ? EACCES : ENOENT);
    return std::nullopt;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *failure = ErrnoFailure(path, ENOTDIR);
    return std::nullopt;
  }
  WorkDir dir;
  dir.fullPath_ = NarrowPath(full.data());
  dir.shownName_ = std::move(shownName);
  return dir;
}

WorkDir::~WorkDir() = default;
WorkDir::WorkDir(WorkDir&& other) noexcept = default;
WorkDir& WorkDir::operator=(WorkDir&& other) noexcept = default;

bool WorkDir::Removed() const {
  // The timer's lock file, held open without sharing, keeps the directory
  // from being emptied or renamed while it runs; a share's server may still
  // remove it. The directory is its path here.
  if (!fullPath_) return false;
  if (GetFileAttributesW(WidePath(*fullPath_).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD err = GetLastError();
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

std::string WorkDir::Join(std::string_view name) const {
  const bool absolute =
      !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
  if (absolute || !fullPath_) return std::string(name);
  std::string path = *fullPath_;
  if (name == ".") return path;
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  return path + std::string(name);
}

}  // namespace zv
