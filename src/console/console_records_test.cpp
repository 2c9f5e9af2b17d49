/*
 * Checks the pure half of the Windows console backend on every platform: key events become PC key
 * codes, cells become console characters and attributes, and changed cells are grouped into row
 * runs. The key tests are table driven. Each case names an event and the codes it should add, and
 * one parameterised test runs every case against a queue that already holds a key, so it also
 * checks that codes are appended rather than replacing anything. The cell and run tests compare
 * single calls with worked values.
 */
#include "console/console_records.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace zv {
namespace {

constexpr uint32_t LALT = winkey::LEFT_ALT, RALT = winkey::RIGHT_ALT, LCTRL = winkey::LEFT_CTRL;
constexpr uint32_t SHIFT = winkey::SHIFT;

struct KeyCase {
  const char* name;
  ConsoleKeyEvent event;
  std::vector<int> keys;
};

// Arguments come in the order a case reads best, not the order of ConsoleKeyEvent's fields; the
// aggregate below puts them back into field order (keyDown, repeatCount, virtualKey, unicodeChar,
// controlKeyState).
ConsoleKeyEvent Key(uint16_t vk, char16_t ch, uint32_t state = 0, bool down = true,
                    uint16_t repeat = 1) {
  return ConsoleKeyEvent{down, repeat, vk, ch, state};
}

// Worked codes: F10 is n = 9, so 0x3B + 9 = 0x44, and F11 is n = 10, so 0x85. AltGr sets both an
// Alt and a Ctrl bit, so it skips the Alt branch and gives its character. A repeat count of 0
// clamps up to 1, and 1000 clamps down to 16.
const KeyCase KEY_CASES[] = {
    {"escape", Key(0x1B, 0x1B), {27}},
    {"escape with alt, as a tty sends it", Key(0x1B, 0x1B, LALT), {27}},
    {"escape without a character", Key(0x1B, 0), {27}},
    {"f1", Key(0x70, 0), {0, 0x3B}},
    {"f10", Key(0x79, 0), {0, 0x44}},
    {"f11", Key(0x7A, 0), {0, 0x85}},
    {"f12", Key(0x7B, 0), {0, 0x86}},
    {"f5 with shift is f5", Key(0x74, 0, SHIFT), {0, 0x3F}},
    {"alt-e", Key('E', u'e', LALT), {0, 0x12}},
    {"alt-f", Key('F', u'f', RALT), {0, 0x21}},
    {"alt-h with shift", Key('H', u'H', LALT | SHIFT), {0, 0x23}},
    {"alt-h without a character", Key('H', 0, LALT), {0, 0x23}},
    {"alt with a digit has no code", Key('1', u'1', LALT), {}},
    {"altgr types its character", Key('Q', u'@', RALT | LCTRL), {'@'}},
    {"plain letter", Key('A', u'a'), {'a'}},
    {"enter", Key(0x0D, u'\r'), {13}},
    {"ctrl-c as a key", Key('C', 3, LCTRL), {3}},
    {"ctrl-backspace is backspace", Key(0x08, 0x7F, LCTRL), {8}},
    {"cursor up", Key(0x26, 0), {0, 0x48}},
    {"delete", Key(0x2E, 0), {0, 0x53}},
    {"page down", Key(0x22, 0), {0, 0x51}},
    {"shift-tab", Key(0x09, u'\t', SHIFT), {0, 0x0F}},
    {"tab", Key(0x09, u'\t'), {9}},
    {"a character beyond ascii", Key(0xC0, u'\u00e9'), {}},
    {"key release", Key('A', u'a', 0, false), {}},
    {"shift alone", Key(0x10, 0, SHIFT), {}},
    {"alt alone", Key(0x12, 0, LALT), {}},
    {"ctrl alone", Key(0x11, 0, LCTRL), {}},
    {"unknown key without a character", Key(0x2C, 0), {}},
    {"repeated key", Key('X', u'x', 0, true, 3), {'x', 'x', 'x'}},
    {"repeated function key", Key(0x70, 0, 0, true, 2), {0, 0x3B, 0, 0x3B}},
    {"a repeat count of 0 is one press", Key('X', u'x', 0, true, 0), {'x'}},
    {"a stuck key repeats no more than 16 times", Key('X', u'x', 0, true, 1000),
     std::vector<int>(16, 'x')},
};

class ConsoleKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeyTest, GivesThePcCodes) {
  // The 42 must still be first afterwards, which shows the call only appends.
  std::deque<int> keys{42};  // keys already waiting stay in front
  TranslateConsoleKey(GetParam().event, keys);
  std::vector<int> want{42};
  want.insert(want.end(), GetParam().keys.begin(), GetParam().keys.end());
  EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), want);
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so every other
// character of the readable case name becomes '_'.
std::string CaseName(const ::testing::TestParamInfo<KeyCase>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p)
    name += (std::isalnum(static_cast<unsigned char>(*p)) != 0) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKeyTest, ::testing::ValuesIn(KEY_CASES), CaseName);

TEST(ConsoleCellTest, CharactersOneColumnWideAreShownAsTheyAre) {
  EXPECT_EQ(ConsoleCellChar(U'A'), u'A');
  EXPECT_EQ(ConsoleCellChar(U'╔'), u'╔');
  EXPECT_EQ(ConsoleCellChar(U'░'), u'░');
  EXPECT_EQ(ConsoleCellChar(U'é'), u'é');
  EXPECT_EQ(ConsoleCellChar(U'⌂'), u'⌂');
}

TEST(ConsoleCellTest, WhatWouldNotFillOneCellIsAStandIn) {
  for (char32_t ch :
       {U'\0', U'\n', U'\x1b', U'\x7f', U'\x85', U'界', U'가', U'\u0301', U'😀', U'\xFFFF'})
    EXPECT_EQ(ConsoleCellChar(ch), u'?') << static_cast<uint32_t>(ch);
  // Each cell of a wide character is a stand-in.
  EXPECT_EQ(ConsoleCellChar(WIDE_CHAR_TAIL), u'?');
}

TEST(ConsoleCellTest, AttributesKeepTheirColoursAndLoseTheBlinkBit) {
  EXPECT_EQ(ConsoleCellAttribute(0x07), 0x07);
  EXPECT_EQ(ConsoleCellAttribute(0x1F), 0x1F);
  EXPECT_EQ(ConsoleCellAttribute(0x70), 0x70);
  // 0x9E & 0x7F = 0x1E: the blink bit goes and both colours stay.
  EXPECT_EQ(ConsoleCellAttribute(0x9E), 0x1E);
  EXPECT_EQ(ConsoleCellAttribute(0xFF), 0x7F);
}

// Traced through the Colours::None path: 0x17 has neither a light grey background nor bit 3, so
// plain 0x1E is returned as is. 0x1F and 0x1C have bit 3 set, so 0x07 | 0x08 = 0x0F. 0x71 has
// background 7, so the nibbles of plain swap: 0x1E becomes 0xE1 and 0x07 becomes 0x70.
TEST(ConsoleCellTest, WithoutColoursTheConsolesOwnAttributeMadeBrightOrSwapped) {
  const uint16_t plain = 0x1E;  // yellow on blue, as the operator set the console
  EXPECT_EQ(ConsoleCellAttribute(0x17, Colours::None, plain), 0x1E);  // the frame
  EXPECT_EQ(ConsoleCellAttribute(0x1F, Colours::None, 0x07), 0x0F);   // title, rows: bright
  EXPECT_EQ(ConsoleCellAttribute(0x1C, Colours::None, 0x07), 0x0F);
  EXPECT_EQ(ConsoleCellAttribute(0x71, Colours::None, plain), 0xE1);  // panels: reversed
  EXPECT_EQ(ConsoleCellAttribute(0x71, Colours::None, 0x07), 0x70);
}

ScreenCells Blank() {
  ScreenCells cells;
  cells.fill(Cell{});
  return cells;
}

// Columns and rows here count from 0, as ChangedRuns indexes them, not from 1 as CellIndex does.
void Put(ScreenCells& cells, int col, int row, char32_t ch, uint8_t attr = 0x07) {
  cells[static_cast<size_t>(row) * SCREEN_COLS + static_cast<size_t>(col)] = Cell{ch, attr};
}

TEST(ChangedRunsTest, FirstFrameIsEveryRowInView) {
  const ScreenCells next = Blank();
  const std::vector<CellRun> runs = ChangedRuns(nullptr, next, SCREEN_COLS, SCREEN_ROWS);
  ASSERT_EQ(runs.size(), static_cast<size_t>(SCREEN_ROWS));
  EXPECT_EQ(runs.front(), (CellRun{0, 0, 79}));
  EXPECT_EQ(runs.back(), (CellRun{24, 0, 79}));
}

// Column 79 keeps its blank but changes attribute, and it still forms a run because Cell equality
// compares attr too.
TEST(ChangedRunsTest, OnlyTheCellsThatChanged) {
  const ScreenCells shown = Blank();
  ScreenCells next = shown;
  Put(next, 3, 0, U'a');
  Put(next, 4, 0, U'b');
  Put(next, 6, 0, U'c');
  Put(next, 79, 0, U' ', 0x17);  // the same character in another colour
  Put(next, 0, 24, U'z');
  const std::vector<CellRun> want = {{0, 3, 4}, {0, 6, 6}, {0, 79, 79}, {24, 0, 0}};
  EXPECT_EQ(ChangedRuns(&shown, next, SCREEN_COLS, SCREEN_ROWS), want);
  EXPECT_TRUE(ChangedRuns(&next, next, SCREEN_COLS, SCREEN_ROWS).empty());
}

// In a 40 x 10 view, the changes at column 50 and row 20 fall outside. A width of 0 gives no run
// even without `shown`, and 200 x 100 clamps to 80 x 25.
TEST(ChangedRunsTest, ASmallerWindowGetsWhatFits) {
  const ScreenCells shown = Blank();
  ScreenCells next = shown;
  Put(next, 10, 2, U'a');
  Put(next, 50, 2, U'b');
  Put(next, 1, 20, U'c');
  const std::vector<CellRun> want = {{2, 10, 10}};
  EXPECT_EQ(ChangedRuns(&shown, next, 40, 10), want);
  EXPECT_EQ(ChangedRuns(nullptr, next, 40, 2), (std::vector<CellRun>{{0, 0, 39}, {1, 0, 39}}));
  EXPECT_TRUE(ChangedRuns(nullptr, next, 0, 25).empty());
  // A window larger than the screen draws the screen.
  EXPECT_EQ(ChangedRuns(nullptr, next, 200, 100).size(), static_cast<size_t>(SCREEN_ROWS));
}

}  // namespace
}  // namespace zv
