#pragma once
// Paths between the program (UTF-8 text) and Windows (UTF-16).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// UTF-8 as UTF-16; text that is no valid UTF-8 is taken in the ANSI code
// page, as a file written by a Windows editor would be.
std::wstring WidePath(std::string_view path);
std::string NarrowPath(const wchar_t* path);

// The full path with drive letters as Windows resolves them, `base` (a full
// path) standing for the current directory: "logs" against `base`, "\logs"
// against its drive's root, "D:logs" against drive D's current directory.
// Empty when the drive does not exist, ".." climbs above the root, or it is
// longer than `size` - 1.
std::optional<std::string> FullWindowsPath(std::string_view base, std::string_view path,
                                           size_t size);

}  // namespace zv
