/*
 * Exercises Console against a fake backend. It covers reset, windows, colours, cursor moves and
 * how the write handles CR, LF, BEL, BS, wrapping and scrolling. It also covers wide characters
 * and the UTF-8 literal write, rectangle save and restore, keys and notices, then NoticeLine and
 * the code page table. The cursor is never read from the console directly: each check flushes and
 * reads the position the backend was handed. Expected cells are checked with CellAt in screen
 * coordinates from 1.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::EncodeUtf8;
using testing::FakeBackend;

// Only the console and a backend: no other seam is involved.
struct ConsoleTest : ::testing::Test {
  // Every test starts from a whole-screen window, blank cells in 0x07 and the cursor at (1, 1).
  ConsoleTest() { console.Reset(); }
  std::string RowText(int row, int fromCol, int toCol) const {
    std::string out;
    for (int col = fromCol; col <= toCol; ++col) out += EncodeUtf8(console.CellAt(col, row).ch);
    return out;
  }
  // The cursor in screen coordinates, for short checks.
  std::pair<int, int> Cursor() {
    // Present is the only place the cursor position leaves the console, so a flush must come
    // first.
    console.Flush();
    return {backend.cursorCol, backend.cursorRow};
  }
  FakeBackend backend;
  Console console{&backend};
};

TEST_F(ConsoleTest, ResetBlanksTheScreenInTheGivenAttribute) {
  console.Write("junk");
  console.Reset(0x9E);
  EXPECT_EQ(console.CellAt(1, 1), (Cell{U' ', 0x9E}));
  EXPECT_EQ(console.CellAt(80, 25), (Cell{U' ', 0x9E}));
  // 0x9E & 0x7F = 0x1E: the cells keep blink, the colour to write in does not.
  EXPECT_EQ(console.CurrentAttribute(), 0x1E);  // blink is not taken over
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

// GotoXY(3, 3) in the window at (10, 5) puts the cursor at (12, 7). Each rectangle below breaks
// one bound (left 0, top 0, right 81, bottom 26, left past right, top past bottom), so the window
// and the cursor must both stay.
TEST_F(ConsoleTest, InvalidWindowsAreIgnored) {
  console.SetWindow(10, 5, 72, 19);
  console.GotoXY(3, 3);
  const int invalid[][4] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},
                            {1, 1, 80, 26}, {5, 1, 4, 25},  {1, 5, 80, 4}};
  for (const auto& w : invalid) {
    console.SetWindow(w[0], w[1], w[2], w[3]);
    EXPECT_EQ(Cursor(), std::make_pair(12, 7)) << w[0] << "," << w[1] << "," << w[2] << "," << w[3];
  }
  console.Write("X");
  EXPECT_EQ(console.CellAt(12, 7).ch, U'X');
}

// 'Z' lands in the only cell. Because it is the last column, the cursor wraps to the left edge and
// LineFeed at the bottom row scrolls. With top == bottom there is no row to move, so the row is
// simply blanked.
TEST_F(ConsoleTest, OneCellWindowIsValid) {
  console.SetWindow(80, 25, 80, 25);
  console.Write("Z");
  EXPECT_EQ(console.CellAt(80, 25).ch, U' ');  // written, then scrolled away at once
  EXPECT_EQ(Cursor(), std::make_pair(80, 25));
}

TEST_F(ConsoleTest, ClearWindowBlanksOnlyTheWindowInTheCurrentColours) {
  console.Reset(0x07);
  console.SetWindow(10, 5, 12, 6);
  console.SetTextColor(14);
  // Traced: SetTextColor(14) turns 0x07 into 0x0E, then SetBackground keeps 0x0E & 0x8F and adds
  // (9 & 7) << 4 = 0x10, giving 0x1E.
  console.SetBackground(9);  // only the low three bits count: blue
  EXPECT_EQ(console.CurrentAttribute(), 0x1E);
  console.Write("ab");
  console.ClearWindow();
  EXPECT_EQ(console.CellAt(10, 5), (Cell{U' ', 0x1E}));
  EXPECT_EQ(console.CellAt(12, 6), (Cell{U' ', 0x1E}));
  EXPECT_EQ(console.CellAt(9, 5), (Cell{U' ', 0x07}));
  EXPECT_EQ(console.CellAt(13, 5), (Cell{U' ', 0x07}));
  EXPECT_EQ(console.CellAt(10, 7), (Cell{U' ', 0x07}));
  EXPECT_EQ(Cursor(), std::make_pair(10, 5));
}

// Traced: 0x07, then 0x17 (background 1), 0x1C (text 12), 0x17 (text 7) and 0x07 (background 0).
TEST_F(ConsoleTest, ColoursChangeOnlyTheirOwnBits) {
  console.Reset(0x07);
  console.SetBackground(1);
  console.SetTextColor(12);
  EXPECT_EQ(console.CurrentAttribute(), 0x1C);
  console.SetTextColor(7);
  EXPECT_EQ(console.CurrentAttribute(), 0x17);
  console.SetBackground(0);
  EXPECT_EQ(console.CurrentAttribute(), 0x07);
}

// The 63 x 15 window maps (63, 15) to 10 + 62 = 72 and 5 + 14 = 19. Each point below is one past a
// bound, so the cursor stays at (72, 19).
TEST_F(ConsoleTest, GotoOutsideTheWindowIsIgnored) {
  console.SetWindow(10, 5, 72, 19);  // 63 x 15
  console.GotoXY(63, 15);
  EXPECT_EQ(Cursor(), std::make_pair(72, 19));
  const int outside[][2] = {{0, 1}, {1, 0}, {64, 1}, {1, 16}, {-1, -1}};
  for (const auto& p : outside) {
    console.GotoXY(p[0], p[1]);
    EXPECT_EQ(Cursor(), std::make_pair(72, 19)) << p[0] << "," << p[1];
  }
}

TEST_F(ConsoleTest, WriteHandlesCrLfBelAndBackspace) {
  console.SetWindow(10, 5, 20, 10);
  console.GotoXY(4, 2);
  // Traced: the cursor starts at (13, 6) and "ab" fills 13 and 14. CR goes to column 10 and LF to
  // row 7, where 'c' leaves the cursor at column 11. The next LF keeps that column, so 'd' lands
  // at (11, 8). The two backspaces reach column 10, 'X' overwrites it and BEL only beeps.
  console.Write("ab\r\nc\nd\b\bX\a");
  EXPECT_EQ(RowText(6, 10, 15), "   ab ");
  EXPECT_EQ(RowText(7, 10, 11), "c ");
  EXPECT_EQ(RowText(8, 10, 11), "Xd");  // two columns back, then over 'c''s column
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_EQ(Cursor(), std::make_pair(11, 8));
}

// Only the first backspace moves the cursor, from 11 back to the window's left column 10; the rest
// stop there, so nothing reaches column 9.
TEST_F(ConsoleTest, BackspaceStopsAtTheFirstColumn) {
  console.SetWindow(10, 5, 20, 10);
  console.Write("a\b\b\bZ");
  EXPECT_EQ(console.CellAt(10, 5).ch, U'Z');
  EXPECT_EQ(console.CellAt(9, 5).ch, U' ');
}

// A character in the last column wraps at once, not at the next write, so "abcd" leaves the cursor
// on the next row. 'l' in the bottom-right cell therefore scrolls the window up one row before
// anything else is written.
TEST_F(ConsoleTest, LastColumnWrapsAtOnceAndBottomRowScrolls) {
  console.SetWindow(10, 5, 13, 7);  // 4 x 3
  console.Write("abcd");
  EXPECT_EQ(Cursor(), std::make_pair(10, 6));  // wrapped right after 'd'
  console.Write("efgh");
  console.Write("ijkl");  // 'l' in the bottom-right cell scrolls at once
  EXPECT_EQ(Cursor(), std::make_pair(10, 7));
  EXPECT_EQ(RowText(5, 10, 13), "efgh");
  EXPECT_EQ(RowText(6, 10, 13), "ijkl");
  EXPECT_EQ(RowText(7, 10, 13), "    ");
}

// The background is set before the scroll, so the row LineFeed blanks takes 0x17 while column 7,
// outside the window, keeps 0x07. The fourth cell of "bot " was never written and moves up with
// its original blank.
TEST_F(ConsoleTest, ScrollMovesOnlyTheWindowAndBlanksInTheCurrentAttribute) {
  console.Reset(0x07);
  console.Write("outside");
  console.SetWindow(3, 2, 6, 3);
  console.SetBackground(1);
  console.Write("top\r\nbot\r\n");  // the last LF scrolls
  EXPECT_EQ(RowText(1, 1, 7), "outside");
  EXPECT_EQ(RowText(2, 3, 6), "bot ");
  EXPECT_EQ(console.CellAt(3, 3), (Cell{U' ', 0x17}));
  EXPECT_EQ(console.CellAt(7, 3), (Cell{U' ', 0x07}));
  EXPECT_EQ(Cursor(), std::make_pair(3, 3));
}

// Each frame row ends in column 71, one short of the window's right edge, so no automatic wrap
// happens and the CRLF moves down exactly one row. Fourteen rows reach row 19, the window's last,
// without a scroll, so row 5 still holds the first frame row.
TEST_F(ConsoleTest, FrameRowEndingInCrLfInAWiderWindowDoesNotScroll) {
  // The main window's arrangement: 62 frame characters in a 63-column window.
  console.SetWindow(10, 5, 72, 19);
  const std::string top = "\xC9" + std::string(60, '\xCD') + "\xBB\r\n";
  for (int i = 0; i < 14; ++i) console.Write(top);
  EXPECT_EQ(Cursor(), std::make_pair(10, 19));
  EXPECT_EQ(console.CellAt(10, 5).ch, U'╔');
  EXPECT_EQ(console.CellAt(11, 5).ch, U'═');
  EXPECT_EQ(console.CellAt(71, 5).ch, U'╗');
  EXPECT_EQ(console.CellAt(72, 5).ch, U' ');
}

// The explicit length of 7 keeps the NUL byte, which the string constructor from a plain char
// pointer would stop at. None of these bytes is CR, LF, BEL or BS, so each shows as its code page
// glyph.
TEST_F(ConsoleTest, WriteShowsEveryOtherControlByteAsItsGlyph) {
  console.Write(std::string("\x01\x1B\x7F\x00\xB0\xDB\xFF", 7));
  EXPECT_EQ(console.CellAt(1, 1).ch, U'☺');
  EXPECT_EQ(console.CellAt(2, 1).ch, U'←');
  EXPECT_EQ(console.CellAt(3, 1).ch, U'⌂');
  EXPECT_EQ(console.CellAt(4, 1).ch, U' ');
  EXPECT_EQ(console.CellAt(5, 1).ch, U'░');
  EXPECT_EQ(console.CellAt(6, 1).ch, U'█');
  EXPECT_EQ(console.CellAt(7, 1).ch, U'\u00A0');
}

TEST_F(ConsoleTest, Utf8WriteTakesValidSequencesWholeAndOtherBytesAsCp437) {
  // é as UTF-8, then 0xB0 0xDB (not UTF-8: ░█), a cut sequence.
  console.WriteUtf8Literal(
      "\xC3\xA9\xB0\xDB\xE2\x95"
      "A\xF0\x9F\x98\x80");
  // Each byte that does not start a valid sequence becomes one code page cell: the stray 0xB0, the
  // 0xDB whose next byte is not a continuation, and both bytes of the cut three-byte sequence.
  EXPECT_EQ(RowText(1, 1, 6), "é░█ΓòA");
  EXPECT_EQ(console.CellAt(7, 1).ch, U'\U0001F600');
  EXPECT_EQ(console.CellAt(8, 1).ch, WIDE_CHAR_TAIL);  // wide: two cells
  EXPECT_EQ(Cursor(), std::make_pair(9, 1));
}

// In the five-column window, 'a' and two wide characters fill 10 to 14 exactly. The tail lands in
// the last column, so the cursor wraps to the next row.
TEST_F(ConsoleTest, AWideCharacterTakesTwoCellsAndIsNeverSplitAcrossRows) {
  console.SetWindow(10, 5, 14, 8);  // five columns
  console.SetTextColor(15);
  console.WriteUtf8Literal("a\xE6\x97\xA5\xE6\x9C\xAC");  // a 日 本
  EXPECT_EQ(console.CellAt(10, 5).ch, U'a');
  EXPECT_EQ(console.CellAt(11, 5), (Cell{U'\u65E5', 0x0F}));
  EXPECT_EQ(console.CellAt(12, 5), (Cell{WIDE_CHAR_TAIL, 0x0F}));
  EXPECT_EQ(console.CellAt(13, 5).ch, U'\u672C');
  EXPECT_EQ(console.CellAt(14, 5).ch, WIDE_CHAR_TAIL);
  EXPECT_EQ(Cursor(), std::make_pair(10, 6));
  // With one column left in the row the character goes whole to the next.
  console.WriteUtf8Literal("bcde\xE6\x97\xA5");
  EXPECT_EQ(console.CellAt(14, 6).ch, U' ');
  EXPECT_EQ(console.CellAt(10, 7).ch, U'\u65E5');
  EXPECT_EQ(console.CellAt(11, 7).ch, WIDE_CHAR_TAIL);
  EXPECT_EQ(Cursor(), std::make_pair(12, 7));
}

TEST_F(ConsoleTest, FrameBytesNeedTheCp437Write) {
  // 0xCD 0xBB is also valid UTF-8 (U+037B): only the code page write keeps
  // the two frame characters.
  console.Write("\xCD\xBB");
  EXPECT_EQ(RowText(1, 1, 2), "═╗");
  console.WriteUtf8Literal("\xCD\xBB");
  EXPECT_EQ(console.CellAt(3, 1).ch, U'\u037B');
  EXPECT_EQ(Cursor(), std::make_pair(4, 1));
}

TEST_F(ConsoleTest, LiteralUtf8WriteShowsControlBytesWithoutMovingTheCursor) {
  console.GotoXY(5, 3);
  // Every one of the seven bytes before the é takes one cell (columns 5 to 11) and nothing beeps,
  // unlike the same bytes sent through Write.
  console.WriteUtf8Literal("x\b\by\a\r\n\xC3\xA9");
  EXPECT_EQ(RowText(3, 5, 11), "x◘◘y•♪◙");
  EXPECT_EQ(console.CellAt(12, 3).ch, U'é');
  EXPECT_EQ(Cursor(), std::make_pair(13, 3));
  EXPECT_EQ(backend.beeps, 0);
}

// The cursor starts at (5, 5) and the window is 4 x 2. The buffer holds row 5 first and then row
// 6, so saved[4] is (5, 6). saved[7] is (8, 6), which the seven characters never reached, so it
// still has Reset's 0x07.
TEST_F(ConsoleTest, SaveAndRestoreRoundTripARectangle) {
  console.SetWindow(5, 5, 8, 6);
  console.SetBackground(1);
  console.Write("abcdefg");
  std::vector<Cell> saved(4 * 2);
  console.SaveRect(5, 5, 8, 6, saved.data());
  EXPECT_EQ(saved[0], (Cell{U'a', 0x17}));
  EXPECT_EQ(saved[4], (Cell{U'e', 0x17}));  // row by row
  EXPECT_EQ(saved[7], (Cell{U' ', 0x07}));
  console.ClearWindow();
  console.RestoreRect(5, 5, 8, 6, saved.data());
  EXPECT_EQ(RowText(5, 5, 8), "abcd");
  EXPECT_EQ(RowText(6, 5, 8), "efg ");
}

TEST_F(ConsoleTest, WholeScreenSaveRestoreUndoesAPanel) {
  console.Write("main");
  std::vector<Cell> saved(SCREEN_COLS * SCREEN_ROWS);
  console.SaveRect(1, 1, 80, 25, saved.data());
  const ScreenCells before = console.Contents();
  console.SetWindow(1, 1, 80, 25);
  console.SetBackground(7);
  console.ClearWindow();
  console.RestoreRect(1, 1, 80, 25, saved.data());
  EXPECT_EQ(console.Contents(), before);
}

// Each rectangle breaks one bound (left 0, right 81, left past right, bottom 26), so neither the
// four-cell buffer nor the screen may be written.
TEST_F(ConsoleTest, InvalidRectanglesTouchNoBuffer) {
  std::vector<Cell> buffer(4, Cell{U'q', 0x42});
  console.SaveRect(0, 1, 2, 2, buffer.data());
  console.SaveRect(1, 1, 81, 1, buffer.data());
  console.RestoreRect(2, 1, 1, 1, buffer.data());
  console.RestoreRect(1, 25, 1, 26, buffer.data());
  EXPECT_EQ(buffer[0], (Cell{U'q', 0x42}));
  EXPECT_EQ(console.CellAt(1, 1).ch, U' ');
  EXPECT_EQ(console.CellAt(1, 25).ch, U' ');
}

// KeyWaiting polls the backend only when the queue is empty and does not remove a key. The
// extended key arrives as two codes, 0 and then its scan code, each taken by its own ReadKey.
TEST_F(ConsoleTest, KeyWaitingLeavesTheKeyAndExtendedKeysComeInTwoReads) {
  EXPECT_FALSE(console.KeyWaiting());
  backend.typed.push_back(27);
  backend.TypeExtended(0x3B);
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_EQ(console.ReadKey(), 27);
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_EQ(console.ReadKey(), 0x3B);
  EXPECT_FALSE(console.KeyWaiting());
}

TEST_F(ConsoleTest, ReadKeyWithNoKeyWaitingSaysSoAtOnce) {
  EXPECT_EQ(console.ReadKey(), -1);
  backend.typed.push_back('x');
  EXPECT_EQ(console.ReadKey(), 'x');
  EXPECT_EQ(console.ReadKey(), -1);
}

TEST_F(ConsoleTest, FlushPresentsAndNoticesGoToTheBackend) {
  console.Flush();
  EXPECT_EQ(backend.presents, 1);
  // With a backend the text goes through untouched; trimming and the "zvtimer: " prefix belong
  // only to the stderr path.
  console.Notice(" ** User abort ** ");
  ASSERT_EQ(backend.notices.size(), 1u);
  EXPECT_EQ(backend.notices[0], " ** User abort ** ");
}

// `alone` is not connected to `backend`, so the typed key, the BEL and the flush all leave the
// fake untouched.
TEST_F(ConsoleTest, WithoutBackendNothingIsShownAndNoKeysCome) {
  Console alone;
  backend.typed.push_back('x');
  alone.Write("\a");
  alone.Flush();
  EXPECT_FALSE(alone.KeyWaiting());
  EXPECT_FALSE(alone.DrawsWindow());
  EXPECT_EQ(backend.beeps, 0);
  EXPECT_EQ(backend.presents, 0);
  ::testing::internal::CaptureStderr();
  alone.Notice(" Error: Failed to open LASTEVEN.TMP ");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zvtimer: Error: Failed to open LASTEVEN.TMP\n");
}

// A line break or escape inside the text comes out as a caret form, which keeps the notice on one
// line. A text of blanks alone has no first non-blank, so only the prefix and the line end remain.
TEST(NoticeLineTest, TrimsOuterBlanksAndKeepsToOneLine) {
  EXPECT_EQ(NoticeLine("  ** Event abort (errorlevel 120) ** "),
            "zvtimer: ** Event abort (errorlevel 120) **\n");
  EXPECT_EQ(NoticeLine("a\nb"), "zvtimer: a^Jb\n");
  EXPECT_EQ(NoticeLine(" Error: Unable to delete ZVABORT.\x1B[2J "),
            "zvtimer: Error: Unable to delete ZVABORT.^[[2J\n");
  EXPECT_EQ(NoticeLine("   "), "zvtimer: \n");
}

TEST(Cp437Test, MapsTheWholeCodePage) {
  struct {
    uint8_t byte;
    char32_t ch;
  } const cases[] = {{0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x1F, U'▼'},
                     {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'},
                     {0x9B, U'¢'}, {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xBA, U'║'},
                     {0xBB, U'╗'}, {0xBC, U'╝'}, {0xC8, U'╚'}, {0xC9, U'╔'}, {0xCD, U'═'},
                     {0xDB, U'█'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xFE, U'■'}, {0xFF, U'\u00A0'}};
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.ch) << int(c.byte);
  // Every byte above the control range is a character of its own.
  std::u32string seen;
  // The loop starts at 0x20 because 0x00 and 0x20 both map to a space, as the cases above show.
  for (int b = 0x20; b < 256; ++b) {
    char32_t ch = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_EQ(seen.find(ch), std::u32string::npos) << b;
    seen += ch;
  }
}

}  // namespace
}  // namespace zv
