/*
 * Provides byte-level UTF-8 helpers that count each valid two-to-four-byte sequence as one
 * character and every other byte as one character of its own. Utf8MatchingPrefix holds the
 * validation, and Utf8SequenceLength turns it into all-or-nothing. Counting, cutting and
 * cell-width functions step through text with that result, using DecodeUtf8 and CharCells' binary
 * search of a sorted table of wide ranges. AppendUtf8 encodes in the other direction.
 */
#include "text/utf8.h"

#include <iterator>

namespace zv {

// Returns the number of leading bytes that fit, counting the lead, and returns 0 for ASCII or a
// bad lead. For example, "\xE2\x95" gives length 3 and returns 2, which equals the text size, so
// the sequence is cut short. "\xE2\x41" also gives length 3 but returns 1 while more text follows.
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
    // For example, E0 9F BF would decode to U+07FF, which has a two-byte form, so after E0 the
    // second byte must be at least A0.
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
  // The loop stops at the first byte outside its range or at the end of the text, whichever comes
  // first.
  for (; have < length && have < text.size(); ++have) {
    const unsigned char c = byte(have);
    const bool fits = have == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
    if (!fits) break;
  }
  return have;
}

size_t Utf8SequenceLength(std::string_view text) {
  size_t length = 0;
  const size_t have = Utf8MatchingPrefix(text, length);
  // Only a complete match counts, so both a cut-short sequence and a broken one give 0.
  return length != 0 && have == length ? length : 0;
}

// Picks the bit layout by size alone, without checking the bytes. For example, "\xC3\xA9" gives
// (0x03 << 6) | 0x29 = 0xE9.
char32_t DecodeUtf8(std::string_view seq) {
  const auto b = [&](size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(seq[i]));
  };
  switch (seq.size()) {
    case 0: return 0;
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // Plain ASCII, the common case, needs no sequence check.
    const bool ascii = static_cast<unsigned char>(text[pos]) < 0x80;
    size_t n = ascii ? 1 : Utf8SequenceLength(text.substr(pos));
    // A byte that starts no valid sequence moves one byte and counts as one character, so
    // "\xE2\x95" counts as 2.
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

namespace {

// The East Asian Wide and Fullwidth ranges of Unicode 15, in order; a
// terminal whose own table differs only gets a stand-in (the renderer asks
// it), never a shifted row.
struct Range {
  char32_t first, last;
};
// CharCells' binary search needs these ranges to be ascending and not to overlap.
constexpr Range WIDE[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E},
    {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
    {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
    {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC},
    {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945},
    {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Bytes and cells of the character at the start of `text`.
struct Step {
  size_t bytes;
  size_t cells;
};
// Needs non-empty text because it reads front(). Its callers loop only while bytes remain.
Step StepAt(std::string_view text) {
  if (static_cast<unsigned char>(text.front()) < 0x80) return {1, 1};
  size_t n = Utf8SequenceLength(text);
  if (n == 0) return {1, 1};
  // Only three- and four-byte sequences reach the wide ranges.
  if (n < 3) return {n, 1};
  // The largest two-byte character, U+07FF, lies below the first table range at 0x1100.
  return {n, static_cast<size_t>(CharCells(DecodeUtf8(text.substr(0, n))))};
}

}  // namespace

// Finds the first range whose end is not below c, then checks that c is not before that range's
// start. For example, U+FF61 lands on 0xFFE0..0xFFE6 and so takes 1 cell.
int CharCells(char32_t c) {
  if (c < WIDE[0].first) return 1;
  // The first range that does not end before c.
  size_t lo = 0, hi = std::size(WIDE);
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (WIDE[mid].last < c) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // lo reaches the table size when c lies past the last range, as U+10FFFF does.
  return lo < std::size(WIDE) && WIDE[lo].first <= c ? 2 : 1;
}

size_t Utf8Cells(std::string_view text) {
  size_t cells = 0;
  while (!text.empty()) {
    Step step = StepAt(text);
    cells += step.cells;
    text.remove_prefix(step.bytes);
  }
  return cells;
}

// Stops at the first character that does not fit, even if later ones would. For "a日é\xFF" with 2
// cells, a leaves 1 cell and 日 needs 2, so only "a" is returned.
std::string_view Utf8HeadCells(std::string_view text, size_t cells) {
  size_t pos = 0;
  while (pos < text.size()) {
    Step step = StepAt(text.substr(pos));
    if (step.cells > cells) break;
    cells -= step.cells;
    pos += step.bytes;
  }
  return text.substr(0, pos);
}

// The byte count is chosen by threshold. For example, 0xE9 is below 0x800, so it becomes the two
// bytes C3 A9.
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
