/*
 * Checks, counts and writes UTF-8 in operator text. Utf8MatchingPrefix measures how far the bytes
 * after a lead byte fit one well-formed sequence, and Utf8SequenceLength accepts only a complete
 * fit. Utf8Length and Utf8Head walk the text with that check, so each valid sequence counts as one
 * character and every other byte counts as one too. AppendUtf8 goes the other way, from a code
 * point to its bytes.
 */
#include "support/console/utf8.h"

namespace zv {

size_t Utf8MatchingPrefix(std::string_view text, size_t& length) {
  length = 0;
  if (text.empty()) return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // The second byte's range is narrower after some leads: that is what
  // shuts out overlong forms, surrogates and code points past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  size_t have = 1;
  // The loop also stops at the end of the text, so a cut-off sequence reports fewer bytes than
  // `length`: "\xE2\x82" gives 2 with length 3.
  for (; have < length && have < text.size(); ++have) {
    const unsigned char c = byte(have);
    // Only the second byte has the range that depends on the lead; every later byte only has to be
    // a continuation byte.
    const bool fits = have == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
    if (!fits) break;
  }
  return have;
}

size_t Utf8SequenceLength(std::string_view text) {
  size_t length = 0;
  const size_t have = Utf8MatchingPrefix(text, length);
  // A bad lead such as 0xC0 leaves length 0, and a short match fails the equality; both give 0.
  return length != 0 && have == length ? length : 0;
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // Plain ASCII, the common case, needs no sequence check.
    const bool ascii = static_cast<unsigned char>(text[pos]) < 0x80;
    size_t n = ascii ? 1 : Utf8SequenceLength(text.substr(pos));
    // A byte that starts no valid sequence moves on by one, so every byte is counted once and the
    // loop always advances.
    pos += n ? n : 1;
    ++count;
  }
  return count;
}

std::string_view Utf8Head(std::string_view text, size_t count) {
  // Every character takes at least one byte.
  if (text.size() <= count) return text;
  size_t pos = 0;
  while (count > 0 && pos < text.size()) {
    const bool ascii = static_cast<unsigned char>(text[pos]) < 0x80;
    size_t n = ascii ? 1 : Utf8SequenceLength(text.substr(pos));
    pos += n ? n : 1;
    --count;
  }
  return text.substr(0, pos);
}

// The form is chosen by the code point's size: U+00E9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace zv
