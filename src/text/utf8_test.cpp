#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

struct SequenceCase {
  std::string bytes;
  size_t length;
};

TEST(Utf8SequenceLengthTest, AcceptsOnlyWellFormedMultiByteSequences) {
  const SequenceCase cases[] = {
      {"", 0},
      {"A", 0},                 // ASCII is not a multi-byte sequence
      {"\xC3\xA9x", 2},         // é
      {"\xE2\x95\x90", 3},      // ═
      {"\xF0\x9F\x98\x80", 4},  // U+1F600
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF, the highest
      {"\xC0\xAF", 0},          // overlong '/'
      {"\xC1\xBF", 0},          // overlong
      {"\xE0\x80\xAF", 0},      // overlong three-byte
      {"\xF0\x80\x80\xAF", 0},  // overlong four-byte
      {"\xED\xA0\x80", 0},      // surrogate U+D800
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0},  // lead byte never used
      {"\x80", 0},              // stray continuation
      {"\xC3", 0},              // cut short
      {"\xE2\x95", 0},          // cut short
      {"\xC3\x41", 0},          // continuation missing
      {"\xE2\x95\x41", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8SequenceLength(c.bytes), c.length) << testing::PrintToString(c.bytes);
}

TEST(Utf8LengthTest, CountsInvalidBytesAsOneCharacterEach) {
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length("abc"), 3u);
  EXPECT_EQ(Utf8Length("caf\xC3\xA9"), 4u);
  EXPECT_EQ(Utf8Length("\xC3\xA9\xE9\x80"), 3u);  // é, then two stray bytes
  EXPECT_EQ(Utf8Length("\xE2\x95"), 2u);          // a cut sequence is two bytes
}

TEST(Utf8HeadTest, NeverCutsInsideACharacter) {
  const std::string text = "\xC3\xA9t\xC3\xA9\xFF!";  // é t é <FF> !
  EXPECT_EQ(Utf8Head(text, 0), "");
  EXPECT_EQ(Utf8Head(text, 1), "\xC3\xA9");
  EXPECT_EQ(Utf8Head(text, 3), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Utf8Head(text, 4), "\xC3\xA9t\xC3\xA9\xFF");
  EXPECT_EQ(Utf8Head(text, 99), text);
}

TEST(Utf8CellsTest, WideCharactersTakeTwoCells) {
  const struct {
    char32_t ch;
    int cells;
  } cases[] = {
      {U'A', 1},          {U'\u00E9', 1},     {U'\u2550', 1},  // A, é, ═
      {U'\u1100', 2},     {U'\u65E5', 2},     {U'\uAC00', 2},  // Hangul jamo, 日, 가
      {U'\uFF21', 2},     {U'\uFF61', 1},                      // fullwidth A; halfwidth 。
      {U'\U0001F600', 2}, {U'\U00020000', 2}, {U'\U0010FFFF', 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CharCells(c.ch), c.cells) << uint32_t(c.ch);
  EXPECT_EQ(Utf8Cells("Sauvegarde \xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9"), 19u);
  EXPECT_EQ(Utf8Cells("\xE6\x97"), 2u);  // a cut sequence: two bytes, two cells
}

TEST(Utf8HeadCellsTest, CutsByCellsAndNeverInsideACharacter) {
  const std::string text = "a\xE6\x97\xA5\xC3\xA9\xFF";  // a 日 é <FF>: 1 + 2 + 1 + 1 cells
  EXPECT_EQ(Utf8HeadCells(text, 0), "");
  EXPECT_EQ(Utf8HeadCells(text, 1), "a");
  EXPECT_EQ(Utf8HeadCells(text, 2), "a");  // 日 would straddle the limit
  EXPECT_EQ(Utf8HeadCells(text, 3), "a\xE6\x97\xA5");
  EXPECT_EQ(Utf8HeadCells(text, 4), "a\xE6\x97\xA5\xC3\xA9");
  EXPECT_EQ(Utf8HeadCells(text, 99), text);
}

}  // namespace
}  // namespace zv
