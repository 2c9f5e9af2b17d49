#pragma once
// Full paths the DOS way, with drive letters: "C:\logs" on drive C from its
// root, "D:logs" against drive D's current directory, "\logs" from the root
// of the current drive, "logs" against the current directory. Pure: the
// platform says what the current directories are.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct DosPathContext {
  // The current directory as a full path: "C:\work" (or a share,
  // "\\server\share\work").
  std::string currentDirectory;
  // The current directory of another drive (letter in upper case), or
  // nothing when the drive does not exist.
  std::function<std::optional<std::string>(char drive)> driveDirectory;
};

// The names between the separators of `path` ("/" and "\" both separate),
// without empty ones and ".".
std::vector<std::string_view> PathNames(std::string_view path);

// Adds the parts of `path` below its root to `parts`: "/" and "\" both
// separate, "." is dropped and ".." takes the last part back. false when ".."
// climbs above the root.
bool AddPathParts(std::vector<std::string>& parts, std::string_view path);

// The full path of `path` ("/" and "\" both separate; "." and ".."
// resolved), with "\" between its parts. Empty when a relative path's drive
// has no current directory, when ".." climbs above the root, or when the
// result and its terminator would be longer than `size` bytes.
std::optional<std::string> ResolveDosPath(std::string_view path, size_t size,
                                          const DosPathContext& context);

}  // namespace zv
