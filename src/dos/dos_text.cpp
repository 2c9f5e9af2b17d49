#include "dos/dos_text.h"

#include <algorithm>
#include <utility>

namespace zv {

namespace {

constexpr char CTRL_Z = 26;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// One part (name or extension) against its pattern, the DOS way: '?' is any
// one character or, past the end of the name, the blank it was padded with;
// '*' matches the rest of the part, whatever follows it in the pattern.
bool MatchPart(std::string_view pattern, std::string_view name) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i >= name.size()) {
      if (p != '?') return false;
      continue;
    }
    if (p != '?' && Upper(p) != Upper(name[i])) return false;
  }
  return i >= name.size();
}

std::pair<std::string_view, std::string_view> SplitName(std::string_view s) {
  size_t dot = s.find('.');
  if (dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

}  // namespace

std::string DecodeDosText(std::string_view raw) {
  size_t end = raw.find(CTRL_Z);
  if (end != std::string_view::npos) raw = raw.substr(0, end);
  std::string out;
  out.reserve(raw.size());
  // Copied a run between carriage returns at a time, not a byte at a time.
  while (!raw.empty()) {
    size_t cr = raw.find('\r');
    out.append(raw.substr(0, cr));
    if (cr == std::string_view::npos) break;
    raw.remove_prefix(cr + 1);
  }
  return out;
}

void AppendDosText(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

bool ReadDosLine(const std::string& text, size_t& pos, bool& eof, std::string& line, size_t n) {
  if (n <= 1) return false;  // no room for a single character
  if (pos >= text.size()) {
    eof = true;
    return false;
  }
  size_t limit = std::min(n - 1, text.size() - pos);
  size_t nl = text.find('\n', pos);
  size_t len = limit;
  bool sawNewline = false;
  if (nl != std::string::npos && nl - pos < limit) {
    len = nl - pos + 1;
    sawNewline = true;
  }
  line.assign(text, pos, len);
  pos += len;
  // The indication comes when the read itself ran into the end of the data;
  // a read that stopped at "\n" or at its size limit has not looked further.
  eof = !sawNewline && len < n - 1;
  return true;
}

bool MatchDosName(std::string_view pattern, std::string_view name) {
  // A name with a second dot cannot be a DOS name at all.
  if (std::count(name.begin(), name.end(), '.') > 1) return false;
  auto [pBase, pExt] = SplitName(pattern);
  auto [nBase, nExt] = SplitName(name);
  return MatchPart(pBase, nBase) && MatchPart(pExt, nExt);
}

std::string DosNameKey(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = Upper(c);
  return out;
}

}  // namespace zv
