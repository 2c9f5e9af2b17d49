#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "console/render.h"

namespace zv {
namespace {

Frame Blank() { return Frame{}; }

void Put(Frame& f, int col, int row, std::u32string_view text, uint8_t attr) {
  for (char32_t ch : text) f.cells[CellIndex(col++, row)] = Cell{ch, attr};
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
      {0x07, "\x1b[0m"},        // light grey on black: the terminal's defaults
      {0x87, "\x1b[0m"},        // blink is not shown
      {0x17, "\x1b[0;37;44m"},  // light grey on blue
      {0x1C, "\x1b[0;91;44m"},  // light red on blue
      {0x71, "\x1b[0;34;47m"},  // blue on light grey
      {0x0F, "\x1b[0;97;40m"},  // white on black is not the default
      {0x00, "\x1b[0;30;40m"}, {0x63, "\x1b[0;36;43m"},  // cyan on brown
      {0x25, "\x1b[0;35;42m"},                           // magenta on green
      {0x08, "\x1b[0;90;40m"},                           // dark grey
      {0x0E, "\x1b[0;93;40m"},                           // yellow
  };
  for (const auto& c : cases) EXPECT_EQ(SgrForAttribute(c.attr), c.sgr) << int(c.attr);
}

TEST_F(RenderTest, GlyphsInUtf8AndAsciiTerminals) {
  struct {
    char32_t ch;
    const char* utf8;
    const char* ascii;
  } const cases[] = {
      {U'A', "A", "A"},      {U'═', "═", "="},           {U'║', "║", "|"},  {U'╔', "╔", "+"},
      {U'╝', "╝", "+"},      {U'░', "░", "."},           {U'▒', "▒", ":"},  {U'█', "█", "#"},
      {U'é', "é", "?"},      {U'\u00A0', "\u00A0", " "}, {U'中', "?", "?"},  // two columns wide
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
  Put(b, 1, 20, U"z", 0x07);       // below its 10 rows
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
  Frame b = Blank();         // back to the default blank
  EXPECT_EQ(RenderFrame(&a, b, {}, Charset::Utf8), "\x1b[0m \x1b[1;1H");
}

TEST_F(RenderTest, WithoutColoursBrightTextIsBoldAndALightBackgroundReversed) {
  const struct {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x17, "\x1b[0m"},    // the frame, light grey on blue
      {0x1F, "\x1b[0;1m"},  // title, clock, hints, next event and subject: white on blue
      {0x1C, "\x1b[0;1m"},  // the message row: light red on blue
      {0x71, "\x1b[0;7m"},  // the panels: blue on light grey
      {0x11, "\x1b[0m"},    // the panels' shadow
      {0x07, "\x1b[0m"},    // the screen given back
      {0xF1, "\x1b[0;7m"},  // blinking: the blink bit is not shown
  };
  for (const auto& c : cases)
    EXPECT_EQ(SgrForAttribute(c.attr, Colours::None), c.sgr) << int(c.attr);
  // Attributes that look the same are not told apart again.
  Frame a = Blank(), b = Blank();
  Put(b, 1, 1, U"ab", 0x1F);
  Put(b, 3, 1, U"cd", 0x1E);
  Put(b, 5, 1, U"ef", 0x17);
  EXPECT_EQ(RenderFrame(&a, b, {}, Charset::Utf8, Colours::None),
            "\x1b[0;1mabcd\x1b[0mef\x1b[1;1H");
}

TEST_F(RenderTest, AWideCharacterIsSentOnceForItsTwoCellsInARowSentWhole) {
  Frame a = Blank(), b = Blank();
  Put(b, 3, 2, U"x\u65E5", 0x07);
  Put(b, 5, 2, std::u32string(1, WIDE_CHAR_TAIL), 0x07);
  Put(b, 6, 2, U"y", 0x07);
  b.cursorCol = 7;
  b.cursorRow = 2;
  std::string row = "  x\u65E5y" + std::string(74, ' ');
  EXPECT_EQ(RenderFrame(&a, b, {}, Charset::Utf8), "\x1b[2;1H\x1b[0m" + row + "\x1b[2;7H");
  // In an ASCII terminal: two stand-ins, the row keeps its columns.
  EXPECT_EQ(RenderFrame(&a, b, {}, Charset::Ascii),
            "\x1b[2;1H\x1b[0m  x??y" + std::string(74, ' ') + "\x1b[2;7H");
  // A change elsewhere in such a row sends it whole again; overwriting one
  // half leaves a stand-in for the other.
  Frame c = b;
  Put(c, 5, 2, U"z", 0x07);
  EXPECT_EQ(RenderFrame(&b, c, {}, Charset::Utf8),
            "\x1b[2;1H\x1b[0m  x?zy" + std::string(74, ' ') + "\x1b[2;7H");
  // Going from such a row to a plain one sends that row whole as well.
  EXPECT_EQ(RenderFrame(&b, a, {}, Charset::Utf8),
            "\x1b[2;1H\x1b[0m" + std::string(80, ' ') + "\x1b[1;1H");
}

TEST_F(RenderTest, ANoticeStandsAloneOnTheFirstRowCutByCells) {
  const std::string clear = "\x1b[0m\x1b[H\x1b[2J\x1b[?7l";
  EXPECT_TRUE(HoldsScreen({80, 25}));
  EXPECT_TRUE(HoldsScreen({132, 43}));
  EXPECT_FALSE(HoldsScreen({79, 25}));
  EXPECT_FALSE(HoldsScreen({80, 24}));
  EXPECT_EQ(SmallTerminalText({60, 20}), "zvtimer needs 80x25; this terminal is 60x20");
  const struct {
    const char* text;
    TerminalSize size;
    Charset charset;
    std::string shown;
  } cases[] = {
      {"zvtimer needs 80x25; this terminal is 60x20",
       {60, 20},
       Charset::Utf8,
       "zvtimer needs 80x25; this terminal is 60x20"},
      {"zvtimer needs 80x25; this terminal is 10x3", {10, 3}, Charset::Utf8, "zvtimer ne"},
      {"", {60, 20}, Charset::Utf8, ""},
      // Never cut inside a character; a wide one that does not fit is left out.
      {"ab\xC3\xA9\xE6\x97\xA5", {4, 1}, Charset::Utf8, "ab\xC3\xA9"},
      {"ab\xC3\xA9\xE6\x97\xA5", {5, 1}, Charset::Utf8, "ab\xC3\xA9\xE6\x97\xA5"},
      {"ab\xC3\xA9\xE6\x97\xA5", {5, 1}, Charset::Ascii, "ab???"},
      // Control characters and bytes that are not UTF-8 never reach the terminal.
      {"a\x1b[2Jb\xFF\x07", {20, 2}, Charset::Utf8, "a?[2Jb??"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RenderNotice(c.text, c.size, c.charset), clear + c.shown + "\x1b[?7h") << c.text;
}

// A terminal that understands what the renderer sends (cursor moves, colour
// changes, clearing, auto-wrap off and on, plain ASCII) and fails on
// anything it cannot place: a character with the cursor or the colours
// unknown, or past the last column.
class ModelTerminal {
 public:
  ModelTerminal(const Frame* shown, TerminalSize size) : size_(size) {
    for (int a = 0; a < 0x80; ++a) sgr_[SgrForAttribute(static_cast<uint8_t>(a))] = a;
    if (shown) {
      cells_ = shown->cells;
      col_ = std::clamp(shown->cursorCol, 1, size.cols);
      row_ = std::clamp(shown->cursorRow, 1, size.rows);
    }
  }

  // Empty when the bytes made sense, else what went wrong.
  std::string Apply(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] != '\x1b') {
        if (col_ < 1 || row_ < 1 || col_ > size_.cols || row_ > size_.rows)
          return "character off the grid";
        if (attr_ < 0) return "character before any colour";
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return "not ASCII";
        cells_[CellIndex(col_, row_)] = Cell{static_cast<char32_t>(bytes[i]), uint8_t(attr_)};
        col_ = col_ == size_.cols ? 0 : col_ + 1;  // waiting to wrap: unknown
        ++i;
        continue;
      }
      size_t end = bytes.find_first_of("HJmlh", i);
      if (end == std::string_view::npos) return "unfinished sequence";
      std::string seq(bytes.substr(i, end - i + 1));
      i = end + 1;
      if (seq == "\x1b[H") {
        col_ = row_ = 1;
      } else if (seq == "\x1b[2J") {
        cells_.fill(Cell{U' ', uint8_t(attr_ < 0 ? 7 : attr_)});
      } else if (seq == "\x1b[?7l" || seq == "\x1b[?7h") {
      } else if (seq.back() == 'H') {
        if (std::sscanf(seq.c_str(), "\x1b[%d;%dH", &row_, &col_) != 2)
          return "bad move " + seq.substr(1);
      } else if (auto it = sgr_.find(seq); it != sgr_.end()) {
        attr_ = it->second;
      } else {
        return "unknown sequence " + seq.substr(1);
      }
    }
    return "";
  }

  // Whether the terminal shows `next` as far as it reaches, blink bits aside.
  std::string Differs(const Frame& next) const {
    for (int row = 1; row <= size_.rows; ++row)
      for (int col = 1; col <= size_.cols; ++col) {
        const Cell& want = next.cells[CellIndex(col, row)];
        const Cell& got = cells_[CellIndex(col, row)];
        if (got.ch != want.ch || got.attr != (want.attr & 0x7F))
          return "cell " + std::to_string(col) + "," + std::to_string(row);
      }
    if (col_ != std::clamp(next.cursorCol, 1, size_.cols) ||
        row_ != std::clamp(next.cursorRow, 1, size_.rows))
      return "cursor";
    return "";
  }

 private:
  TerminalSize size_;
  std::map<std::string, int> sgr_;
  ScreenCells cells_{};
  int col_ = 1, row_ = 1;
  int attr_ = -1;
};

TEST_F(RenderTest, AModelTerminalEndsUpShowingTheNextFrame) {
  // Frames that differ from the last in scattered cells, in runs with small
  // and large gaps, and everywhere; from nothing and from a shown frame;
  // whole, smaller and larger terminals.
  std::mt19937 random(20261212);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const TerminalSize sizes[] = {{80, 25}, {79, 22}, {40, 10}, {1, 1}, {100, 40}};
  for (int round = 0; round < 300; ++round) {
    Frame shown = Blank();
    for (Cell& c : shown.cells)
      c = Cell{static_cast<char32_t>(0x20 + pick(3)), uint8_t(pick(3) == 0 ? 0x17 : 0x07)};
    Frame next = shown;
    const int changes = pick(4) == 0 ? 2000 : pick(60);
    for (int k = 0; k < changes; ++k) {
      Cell& c = next.cells[static_cast<size_t>(pick(2000))];
      c = Cell{static_cast<char32_t>(0x21 + pick(90)), uint8_t(pick(0x100))};
    }
    shown.cursorCol = 1 + pick(80), shown.cursorRow = 1 + pick(25);
    next.cursorCol = 1 + pick(90), next.cursorRow = 1 + pick(30);
    const TerminalSize size = sizes[pick(5)];
    const bool fromNothing = pick(3) == 0;
    const Frame* from = fromNothing ? nullptr : &shown;
    ModelTerminal terminal(from,
                           {std::min(size.cols, SCREEN_COLS), std::min(size.rows, SCREEN_ROWS)});
    std::string bytes = RenderFrame(from, next, size, Charset::Ascii);
    ASSERT_EQ(terminal.Apply(bytes), "") << "round " << round;
    ASSERT_EQ(terminal.Differs(next), "") << "round " << round;
  }
}

}  // namespace
}  // namespace zv
