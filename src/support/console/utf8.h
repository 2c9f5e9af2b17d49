#pragma once
// Counting characters of operator text: a valid UTF-8 sequence is one
// character, every other byte is one character too.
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
size_t Utf8Length(std::string_view text);
// The first `count` characters.
std::string_view Utf8Head(std::string_view text, size_t count);

// Appends the UTF-8 form of a character.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace zv
