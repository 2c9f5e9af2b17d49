#pragma once
// Counting characters of operator text: a valid UTF-8 sequence is one
// character, every other byte is one character too; and counting the screen
// cells they take.
#include <cstddef>
#include <string>
#include <string_view>

namespace zv {

// How many bytes at the start of `text` agree with a valid UTF-8 sequence
// of two to four bytes, up to its full length, which goes to `length` (0
// when the first byte starts no such sequence). Tells a sequence cut short
// at the end of the text from a broken one.
size_t Utf8MatchingPrefix(std::string_view text, size_t& length);
// Length in bytes of the valid UTF-8 sequence at the start of `text`, or 0
// when it does not start with one of two to four bytes.
size_t Utf8SequenceLength(std::string_view text);
// The character of one ASCII byte or of a valid sequence of two to four
// bytes (as Utf8SequenceLength gives it).
char32_t DecodeUtf8(std::string_view seq);
size_t Utf8Length(std::string_view text);
// The first `count` characters.
std::string_view Utf8Head(std::string_view text, size_t count);

// Screen cells a character takes: 2 for the wide characters of East Asian
// scripts and of emoji, 1 for every other.
int CharCells(char32_t c);
// Screen cells the text takes, each character as CharCells says and every
// other byte as one.
size_t Utf8Cells(std::string_view text);
// The longest head of the text that takes no more than `cells` cells; never
// ends inside a character, so a wide one that would straddle the limit is
// left out whole.
std::string_view Utf8HeadCells(std::string_view text, size_t cells);

// Appends the UTF-8 form of a character.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace zv
