#include "support/console/render.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace zv {
namespace {

Frame Blank() { return Frame{}; }

void Put(Frame& f, int col, int row, std::u32string_view text, uint8_t attr) {
  for (char32_t ch : text) f.cells[(row - 1) * SCREEN_COLS + (col++ - 1)] = Cell{ch, attr};
}

// Wide-character widths come from the locale; these tests need a UTF-8 one.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, old_.c_str()); }
  std::string old_;
};

TEST_F(RenderTest, NothingChangedSendsNothing) {
  Frame f = Blank();
  Put(f, 10, 5, U"╔══╗", 0x17);
  f.cursorCol = 12;
  f.cursorRow = 18;
  EXPECT_EQ(RenderFrame(&f, f, {}, Charset::Utf8), "");
}

TEST_F(RenderTest, OnlyACursorMoveSendsOnlyTheMove) {
  Frame a = Blank(), b = Blank();
  b.cursorCol = 3;
  b.cursorRow = 14;
  EXPECT_EQ(RenderFrame(&a, b, {}, Charset::Utf8), "\x1b[14;3H");
}

TEST_F(RenderTest, ChangedClockSendsOnlyThatRun) {
  Frame a = Blank();
  Put(a, 56, 5, U" 11 Mar 05:50 ", 0x1F);
  a.cursorCol = 12;
  a.cursorRow = 18;
  Frame b = a;
  Put(b, 56, 5, U" 11 Mar 05:51 ", 0x1F);
  // Colours: white (bright 7) on blue.
  EXPECT_EQ(RenderFrame(&a, b, {}, Charset::Utf8), "\x1b[5;68H\x1b[0;97;44m1\x1b[18;12H");
}

TEST_F(RenderTest, SmallGapsAreResentAndLargeOnesJumped) {
  Frame a = Blank(), b = Blank();
  Put(b, 1, 1, U"a", 0x07);
  Put(b, 5, 1, U"b", 0x07);   // three unchanged cells between: sent
  Put(b, 10, 1, U"c", 0x07);  // four between: jumped
  // The cursor already stands at the first change: no move before it.
  EXPECT_EQ(RenderFrame(&a, b, {}, Charset::Utf8), "\x1b[0ma   b\x1b[1;10Hc\x1b[1;1H");
}

TEST(SgrTest, MapsPcColoursToAnsi) {
  struct {
    uint8_t attr;
    const char* sgr;
  } const cases[] = {
      {0x07, "\x1b[0m"},         // light grey on black: the terminal's defaults
      {0x87, "\x1b[0m"},         // blink is not shown
      {0x17, "\x1b[0;37;44m"},   // light grey on blue
      {0x1C, "\x1b[0;91;44m"},   // light red on blue
      {0x71, "\x1b[0;34;47m"},   // blue on light grey
      {0x0F, "\x1b[0;97;40m"},   // white on black is not the default
      {0x00, "\x1b[0;30;40m"},
      {0x63, "\x1b[0;36;43m"},   // cyan on brown
      {0x25, "\x1b[0;35;42m"},   // magenta on green
      {0x08, "\x1b[0;90;40m"},   // dark grey
      {0x0E, "\x1b[0;93;40m"},   // yellow
  };
  for (const auto& c : cases) EXPECT_EQ(SgrForAttribute(c.attr), c.sgr) << int(c.attr);
}

TEST_F(RenderTest, GlyphsInUtf8AndAsciiTerminals) {
  struct {
    char32_t ch;
    const char* utf8;
    const char* ascii;
  } const cases[] = {
      {U'A', "A", "A"},       {U'═', "═", "="},        {U'║', "║", "|"},        {U'╔', "╔", "+"},
      {U'╝', "╝", "+"},       {U'░', "░", "."},        {U'▒', "▒", ":"},        {U'█', "█", "#"},
      {U'é', "é", "?"},       {U'\u00A0', "\u00A0", " "},
      {U'中', "?", "?"},      // two columns wide
      {U'\u0301', "?", "?"},  // combining accent: no column of its own
      {U'\u0085', "?", "?"},  // C1 control
      {U'\x1b', "?", "?"},    // never a raw control byte
      {U'\x7f', "?", "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalGlyph(c.ch, Charset::Utf8), c.utf8) << uint32_t(c.ch);
    EXPECT_EQ(TerminalGlyph(c.ch, Charset::Ascii), c.ascii) << uint32_t(c.ch);
  }
}

TEST_F(RenderTest, FirstFrameClearsAndDrawsAllButDefaultBlanks) {
  Frame f = Blank();
  Put(f, 10, 5, U"╔═╗", 0x17);
  f.cursorCol = 12;
  f.cursorRow = 5;
  EXPECT_EQ(RenderFrame(nullptr, f, {}, Charset::Ascii),
            "\x1b[0m\x1b[H\x1b[2J\x1b[5;10H\x1b[0;37;44m+=+\x1b[5;12H");
  // A blank screen in the default colours is the clear alone.
  EXPECT_EQ(RenderFrame(nullptr, Blank(), {}, Charset::Utf8), "\x1b[0m\x1b[H\x1b[2J");
}

TEST_F(RenderTest, SmallTerminalShowsWhatFitsAndClampsTheCursor) {
  Frame a = Blank(), b = Blank();
  Put(b, 38, 1, U"abcdef", 0x07);  // columns 38-43; the terminal has 40
  Put(b, 1, 20, U"z", 0x07);        // below its 10 rows
  b.cursorCol = 70;
  b.cursorRow = 20;
  // "abc" ends in the last column: the cursor is placed anew after it.
  EXPECT_EQ(RenderFrame(&a, b, {40, 10}, Charset::Utf8), "\x1b[1;38H\x1b[0mabc\x1b[10;40H");
}

TEST_F(RenderTest, BottomRightCellIsWrittenWithoutAutoWrap) {
  Frame a = Blank(), b = Blank();
  Put(b, 80, 25, U"x", 0x07);
  EXPECT_EQ(RenderFrame(&a, b, {}, Charset::Utf8), "\x1b[?7l\x1b[25;80H\x1b[0mx\x1b[1;1H\x1b[?7h");
  // In a larger terminal that cell is not its corner.
  EXPECT_EQ(RenderFrame(&a, b, {100, 40}, Charset::Utf8), "\x1b[25;80H\x1b[0mx\x1b[1;1H");
}

TEST_F(RenderTest, ColourChangesWithinARun) {
  Frame a = Blank(), b = Blank();
  Put(b, 1, 2, U"ab", 0x17);
  Put(b, 3, 2, U"cd", 0x1C);
  b.cursorCol = 5;
  b.cursorRow = 2;
  EXPECT_EQ(RenderFrame(&a, b, {}, Charset::Utf8), "\x1b[2;1H\x1b[0;37;44mab\x1b[0;91;44mcd");
}

TEST_F(RenderTest, ResettingToDefaultColoursIsAChange) {
  Frame a = Blank();
  Put(a, 1, 1, U" ", 0x17);  // a blank on blue
  Frame b = Blank();          // back to the default blank
  EXPECT_EQ(RenderFrame(&a, b, {}, Charset::Utf8), "\x1b[0m \x1b[1;1H");
}

}  // namespace
}  // namespace zv
