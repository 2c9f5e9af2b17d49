/*
 * Converts paths between UTF-8 and UTF-16 with the Win32 code-page calls. DOS-style paths are
 * resolved by handing a base directory and a per-drive lookup to ResolveDosPath. The lookup reads
 * a drive's current directory from the process environment and falls back to the drive's root.
 */
#include <vector>

#include "platform/wide_paths.h"
#include "platform/windows.h"
#include "text/dos_path.h"

namespace zv {
namespace {

// A first call sizes the result and a second fills it. An empty result means empty input or a
// failed conversion, which WidePath takes as invalid UTF-8.
std::wstring Convert(UINT codePage, DWORD flags, std::string_view text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Windows keeps the current directory of each other drive in the hidden
// environment variable "=D:"; a drive that has none is at its root.
std::optional<std::string> DriveDirectory(char drive) {
  const wchar_t name[] = {L'=', static_cast<wchar_t>(drive), L':', L'\0'};
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH + 1);
  // Only a value that fits the buffer is taken.
  if (n > 0 && n <= MAX_PATH) return NarrowPath(buffer);
  const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
  // Nothing for a drive that does not exist.
  if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return std::nullopt;
  return std::string{drive, ':', '\\'};
}

}  // namespace

std::wstring WidePath(std::string_view path) {
  std::wstring wide = Convert(CP_UTF8, MB_ERR_INVALID_CHARS, path);
  if (wide.empty() && !path.empty()) wide = Convert(CP_ACP, 0, path);
  return wide;
}

std::string NarrowPath(const wchar_t* path) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
  // n counts the terminator, so 1 or less means an empty string or a failure.
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path, -1, out.data(), n, nullptr, nullptr);
  out.pop_back();  // the terminator
  return out;
}

std::optional<std::string> FullWindowsPath(std::string_view base, std::string_view path,
                                           size_t size) {
  DosPathContext context{std::string(base), DriveDirectory};
  return ResolveDosPath(path, size, context);
}

}  // namespace zv
