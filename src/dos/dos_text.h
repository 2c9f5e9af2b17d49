#pragma once
// The DOS rules of text files and file names, apart from any file system:
// what a text-mode read and write make of the bytes, how a line is read, and
// how an 8.3 wildcard matches a name. Shared by every platform's files.
#include <cstddef>
#include <string>
#include <string_view>

namespace zv {

// The text as a DOS program sees it: no CR at all, nothing from the first
// Ctrl-Z on.
std::string DecodeDosText(std::string_view raw);
// Appends the text with "\n" as CR LF.
void AppendDosText(std::string& out, std::string_view text);

// One line read from `text` at `pos`: at most n - 1 characters, stopping
// after a "\n" (kept). false only when nothing was read (`line` unchanged).
// `eof` is set when the read ran into the end of the text, cleared otherwise.
bool ReadDosLine(const std::string& text, size_t& pos, bool& eof, std::string& line, size_t n);

// The 8.3 wildcard pattern against a name, without regard to case.
bool MatchDosName(std::string_view pattern, std::string_view name);
// The key by which names sort for a search: the name in upper case.
std::string DosNameKey(std::string_view name);

}  // namespace zv
