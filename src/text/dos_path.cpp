/*
 * Resolves DOS-style paths. Each path is parsed into a root, a drive such as "C:" or a share, and
 * a list of parts, with "." dropped and ".." taking a part back. ResolveDosPath takes its starting
 * root and parts from the path itself, from the context's current directory, or from the drive's
 * own directory asked of the context. It then joins them with backslashes and checks the result
 * against a buffer size.
 */
#include "text/dos_path.h"

#include <vector>

namespace zv {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && IsLetter(path[0]) && path[1] == ':';
}

struct Parsed {
  std::string root;  // "C:" or "\\server\share"
  std::vector<std::string> parts;
};

// "\\server\share" and what follows it; nothing without both names.
std::optional<Parsed> ParseShare(std::string_view path) {
  std::vector<std::string> names;
  // Starts after the two leading separators and reads exactly two names, server then share; an
  // empty one fails.
  size_t i = 2;
  for (int n = 0; n < 2; ++n) {
    size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    if (j == i) return std::nullopt;
    names.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  Parsed p;
  p.root = "\\\\" + names[0] + "\\" + names[1];
  // After the share name i may lie past the end, so substr is taken only when text remains.
  if (i < path.size() && !AddPathParts(p.parts, path.substr(i))) return std::nullopt;
  return p;
}

// A full path as the platform gives it: its root and its parts.
std::optional<Parsed> ParseFull(std::string_view full) {
  if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1])) return ParseShare(full);
  if (!HasDrive(full)) return std::nullopt;
  Parsed p;
  p.root = std::string{Upper(full[0]), ':'};
  if (!AddPathParts(p.parts, full.substr(2))) return std::nullopt;
  return p;
}

}  // namespace

std::vector<std::string_view> PathNames(std::string_view path) {
  std::vector<std::string_view> names;
  size_t i = 0;
  // With <= the name after the last separator is taken as well; an empty path yields one empty
  // name, which is dropped.
  while (i <= path.size()) {
    size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    const std::string_view name = path.substr(i, j - i);
    i = j + 1;
    if (!name.empty() && name != ".") names.push_back(name);
  }
  return names;
}

bool AddPathParts(std::vector<std::string>& parts, std::string_view path) {
  for (const std::string_view part : PathNames(path)) {
    if (part == "..") {
      // A ".." with no part left would climb above the root, so the whole path is refused.
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  return true;
}

std::optional<std::string> ResolveDosPath(std::string_view path, size_t size,
                                          const DosPathContext& context) {
  std::optional<Parsed> current = ParseFull(context.currentDirectory);
  std::optional<Parsed> out;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    out = ParseShare(path);
  } else if (HasDrive(path)) {
    const char drive = Upper(path[0]);
    std::string_view rest = path.substr(2);
    if (!rest.empty() && IsSeparator(rest[0])) {
      out = Parsed{std::string{drive, ':'}, {}};
    } else if (current && current->root == std::string{drive, ':'}) {
      out = current;
    } else {
      std::optional<std::string> directory =
          context.driveDirectory ? context.driveDirectory(drive) : std::nullopt;
      if (!directory) return std::nullopt;
      out = ParseFull(*directory);
      // A directory the context reports on another root is refused rather than mixed with this
      // drive.
      if (out && out->root != std::string{drive, ':'}) return std::nullopt;
    }
    if (out && !AddPathParts(out->parts, rest)) return std::nullopt;
  } else {
    if (!current) return std::nullopt;
    out = current;
    // A path starting with a separator keeps only the current root, which may be a share.
    if (!path.empty() && IsSeparator(path[0])) out->parts.clear();
    if (!AddPathParts(out->parts, path)) return std::nullopt;
  }
  if (!out) return std::nullopt;
  std::string result = out->root;
  for (const std::string& part : out->parts) result += "\\" + part;
  // A bare root gets its backslash, so "\" gives "C:\", not "C:".
  if (out->parts.empty()) result += "\\";
  // size counts a terminator, so a limit of 80 allows at most 79 characters.
  if (result.size() + 1 > size) return std::nullopt;
  return result;
}

}  // namespace zv
