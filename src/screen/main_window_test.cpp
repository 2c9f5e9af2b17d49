/*
 * Checks the main window on a fake console: the frame, title, hints and clock, the three status
 * rows with their cut at 52 cells, UTF-8 and wide characters, control characters shown literally,
 * the colours and where the cursor is left, and the announcement texts built from event lines.
 * Screen coordinates are the window's plus 9 columns and 4 rows, because the window's top-left
 * corner is column 10, row 5.
 */
#include "screen/main_window.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/clock.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::FakeWorld;

// Day and month are printed with no padding, hour and minute as two digits; months 0, 13 and -4
// are all expected to come out as Dec.
TEST(FormatDateLabel, DayWithoutLeadingZeroAndMonthTable) {
  struct Case {
    int day, month, hour, minute;
    const char* label;
  } cases[] = {
      {5, 1, 9, 7, "5 Jan 09:07"},     {5, 3, 7, 5, "5 Mar 07:05"},
      {1, 2, 0, 0, "1 Feb 00:00"},     {31, 11, 23, 59, "31 Nov 23:59"},
      {24, 12, 18, 0, "24 Dec 18:00"}, {1, 0, 1, 2, "1 Dec 01:02"},
      {1, 13, 1, 2, "1 Dec 01:02"},    {1, -4, 1, 2, "1 Dec 01:02"},
  };
  // The month is streamed on failure, since it is the field most of the cases vary.
  for (const Case& c : cases)
    EXPECT_EQ(FormatDateLabel(c.day, c.month, c.hour, c.minute), c.label) << c.month;
}

// Each test starts from a freshly drawn main window, with the cursor on the blank before the abort
// hint.
class MainWindowTest : public FakeWorld {
 protected:
  void SetUp() override { DrawMainWindow(console); }
  // The cursor in screen coordinates.
  int CursorCol() { return Cursor().first; }
  int CursorRow() { return Cursor().second; }
};

// Box-drawing characters are three UTF-8 bytes each, so the first 51 bytes of the row are the
// corner and 16 fill characters.
TEST_F(MainWindowTest, FrameTitleAndHints) {
  EXPECT_EQ(
      RowText(5, 10, 71).substr(0, 3 * 17), std::string("╔") + [] {
        std::string s;
        for (int i = 0; i < 16; ++i) s += "═";
        return s;
      }());
  // Title at window (18,1), so screen columns 27 to 52 for its 26 characters.
  EXPECT_EQ(RowText(5, 27, 52), " Zorvane Event timer v1.1 ");
  EXPECT_EQ(RowText(5, 71, 71), "╗");
  EXPECT_EQ(RowText(6, 10, 12), "║░░");
  // Row 17 is window row 13, the last of the twelve shade rows.
  EXPECT_EQ(RowText(17, 70, 71), "░║");
  EXPECT_EQ(RowText(18, 10, 11), "╚═");
  // Abort hint at window (3,14), so screen column 12, row 18; the help hint starts at window
  // column 43, screen column 52.
  EXPECT_EQ(RowText(18, 12, 27), " <ESC> to abort ");
  EXPECT_EQ(RowText(18, 52, 69), " <Alt-H> for help ");
  EXPECT_EQ(RowText(18, 71, 71), "╝");
  // The 63rd column and the 15th row of the window are never written.
  EXPECT_EQ(RowText(5, 72, 72), " ");
  EXPECT_EQ(RowText(19, 10, 72), std::string(63, ' '));
  // The background was set to 9, but only its low bits survive, so the attribute is 0x17 and not
  // 0x97.
  EXPECT_EQ(console.CellAt(10, 6).attr, 0x17);  // light grey on blue
  EXPECT_EQ(console.CellAt(27, 5).attr, 0x1F);  // white on blue
  EXPECT_EQ(console.CellAt(1, 1).attr, 0x07);   // the rest of the screen as it was
  // Window position (3,14), where DrawMainWindow leaves the cursor.
  EXPECT_EQ(CursorCol(), 12);
  EXPECT_EQ(CursorRow(), 18);
  EXPECT_EQ(console.CurrentAttribute(), 0x17);
}

// The clock field starts at window column 47, screen column 56; " 1 Feb 00:00 " has 13 cells, so
// it ends at 68.
TEST_F(MainWindowTest, ClockFieldShowsTheDateLabel) {
  clock.Set(2027, 2, 1, 0, 0);
  RefreshClock(console, clock.Local());
  EXPECT_EQ(RowText(5, 56, 68), " 1 Feb 00:00 ");
  EXPECT_EQ(console.CellAt(57, 5).attr, 0x1F);
  EXPECT_EQ(CursorCol(), 12);
  EXPECT_EQ(CursorRow(), 18);
  EXPECT_EQ(console.CurrentAttribute(), 0x17);
}

// The 14-cell label fills 56 to 69; the 13-cell one that follows leaves column 69 holding the
// earlier trailing blank.
TEST_F(MainWindowTest, ShorterClockTextKeepsTheBlankThatEndedTheLongerOne) {
  clock.Set(2027, 1, 31, 23, 59);
  RefreshClock(console, clock.Local());
  EXPECT_EQ(RowText(5, 56, 69), " 31 Jan 23:59 ");
  clock.Set(2027, 2, 1, 0, 0);
  RefreshClock(console, clock.Local());
  EXPECT_EQ(RowText(5, 56, 69), " 1 Feb 00:00  ");
}

// Text starts at window column 5, screen column 14; 52 cells end at 65, and column 66 holds shade
// when the text fits or the shortening blank when it was cut.
TEST_F(MainWindowTest, StatusRowsShortenAtFiftyTwoCharacters) {
  const std::string shade4 = "░░░░║";
  struct Case {
    std::string text;
    std::string shown;  // screen columns 14..66
  } cases[] = {
      {std::string(52, 'a'), std::string(52, 'a') + "░"},
      {std::string(53, 'b'), std::string(52, 'b') + " "},
      {std::string(200, 'c'), std::string(52, 'c') + " "},
      {"50% off %s %d", std::string("50% off %s %d") +
                            [] {
                              std::string s;
                              for (int i = 0; i < 40; ++i) s += "░";
                              return s;
                            }()},
  };
  // Each write first puts the whole shade row back, so no case depends on the one before.
  for (const Case& c : cases) {
    ShowSubjectRow(console, c.text);
    EXPECT_EQ(RowText(12, 14, 66), c.shown) << c.text;
    EXPECT_EQ(RowText(12, 67, 71), shade4);  // the row's end always stays
  }
}

// 53 é take 106 bytes; a limit counted in bytes would cut after 26 of them, but the cut comes
// after 52.
TEST_F(MainWindowTest, Utf8TextCountsCharactersNotBytes) {
  std::string text;
  for (int i = 0; i < 53; ++i) text += "é";
  ShowNextEventRow(console, text);
  std::string shown;
  for (int i = 0; i < 52; ++i) shown += "é";
  EXPECT_EQ(RowText(10, 14, 66), shown + " ");
}

// " Sauvegarde " takes 12 cells and each of the two wide characters takes 2, so the first wide
// character fills columns 26 and 27, the second in a cell marked as its tail.
TEST_F(MainWindowTest, WideCharactersTakeTwoCellsAndAreCutWhole) {
  const std::string nichi = "\xE6\x97\xA5";  // 日
  std::string shade;
  for (int i = 0; i < 30; ++i) shade += "░";
  ShowSubjectRow(console, " Sauvegarde " + nichi + "\xE6\x9C\xAC \xC3\xA9t\xC3\xA9 ");
  // 21 cells, and the shade goes on right after them.
  EXPECT_EQ(RowText(12, 14, 34), " Sauvegarde " + nichi + "\xE6\x9C\xAC \xC3\xA9t\xC3\xA9 ");
  EXPECT_EQ(console.CellAt(26, 12).ch, U'\u65E5');
  EXPECT_EQ(console.CellAt(27, 12).ch, WIDE_CHAR_TAIL);
  EXPECT_EQ(RowText(12, 35, 64), shade);
  // A wide character that would take cells 52 and 53 is left out whole; the
  // cut text ends in column 66 all the same, and the row's end stays.
  std::string text = "a";
  for (int i = 0; i < 30; ++i) text += nichi;
  ShowNextEventRow(console, text);
  std::string shown = "a";
  for (int i = 0; i < 25; ++i) shown += nichi;
  EXPECT_EQ(RowText(10, 14, 66), shown + "  ");
  // Column 65 is the blank left by the dropped character, column 66 the shortening blank.
  EXPECT_EQ(console.CellAt(65, 10).ch, U' ');
  EXPECT_EQ(RowText(10, 67, 71), "░░░░║");
}

// Each control byte takes one cell, drawn as its code page 437 glyph, so the 29-cell text covers
// columns 14 to 42.
TEST_F(MainWindowTest, ControlCharactersInTheTextAreShownAndKeepTheFrame) {
  // Backspaces would walk the text over the left border, a line end down
  // into the shade rows, and a bell would ring.
  const ScreenCells before = console.Contents();
  ShowSubjectRow(console, std::string(" Subject: a") + std::string(12, '\b') + "b\n\rc\a ");
  EXPECT_EQ(RowText(12, 10, 13), "║░░░");
  EXPECT_EQ(RowText(12, 14, 42), " Subject: a◘◘◘◘◘◘◘◘◘◘◘◘b◙♪c• ");
  std::string rowEnd;
  for (int col = 43; col <= 70; ++col) rowEnd += "░";
  EXPECT_EQ(RowText(12, 43, 71), rowEnd + "║");
  // All rows but the subject row must match the snapshot taken before the write.
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    if (row == 12) continue;
    for (int col = 1; col <= SCREEN_COLS; ++col)
      EXPECT_EQ(console.CellAt(col, row), before[CellIndex(col, row)]) << col << "," << row;
  }
  EXPECT_EQ(backend.beeps, 0);
}

// The next-event row is window row 6, screen row 10; its cursor goes back to window (11,1) on the
// top border.
TEST_F(MainWindowTest, RowWritersColoursAndCursor) {
  ShowNextEventRow(console, " Next event: 5 Mar 07:05 (forced) ");
  EXPECT_EQ(RowText(10, 14, 47), " Next event: 5 Mar 07:05 (forced) ");
  EXPECT_EQ(console.CellAt(14, 10).attr, 0x1F);
  EXPECT_EQ(console.CellAt(13, 10).attr, 0x17);
  EXPECT_EQ(CursorCol(), 20);  // window column 11 of the top border
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(console.CurrentAttribute(), 0x17);

  // The message row is window row 12, screen row 16, and is the only row that also sends the text
  // to the backend as a notice.
  ShowMessage(console, " ** User abort ** ");
  EXPECT_EQ(RowText(16, 14, 31), " ** User abort ** ");
  EXPECT_EQ(console.CellAt(15, 16).attr, 0x1C);  // light red on blue
  EXPECT_EQ(CursorCol(), 12);
  EXPECT_EQ(CursorRow(), 18);
  ASSERT_EQ(backend.notices.size(), 1u);
  EXPECT_EQ(backend.notices[0], " ** User abort ** ");
}

// The longer error message must be fully gone: " ** " fills 14 to 17 and shade is back from 18.
TEST_F(MainWindowTest, NewTextWipesTheLongerOneAndEmptyTextLeavesShade) {
  ShowMessage(console, " Error: Failed to open NEXTEVEN.DAT ");
  ShowMessage(console, " ** ");
  EXPECT_EQ(RowText(16, 14, 18), " ** ░");
  ShowMessage(console, "");
  EXPECT_EQ(RowText(16, 10, 12), "║░░");
  for (int col = 11; col <= 70; ++col) EXPECT_EQ(console.CellAt(col, 16).ch, U'░') << col;
}

// RestoreScreen clears the window, widens it to the whole screen and clears it again in light grey
// on black, leaving the cursor at the top-left.
TEST_F(MainWindowTest, RestoreScreenLeavesABlankGreyScreen) {
  ShowMessage(console, " ** User abort ** ");
  RestoreScreen(console);
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int col = 1; col <= SCREEN_COLS; ++col) {
      ASSERT_EQ(console.CellAt(col, row).ch, U' ') << col << "," << row;
      ASSERT_EQ(console.CellAt(col, row).attr, 0x07) << col << "," << row;
    }
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

class NextEventAnnouncement : public FakeWorld {
 protected:
  NextEventAnnouncement() { DrawMainWindow(console); }
  // The clock value of a local time in 2026, given as the date and seconds since that day's
  // midnight.
  int64_t Local(int month, int day, int hour, int minute) {
    return LocalToClockValue(2026, month, day, int64_t{hour} * 3600 + int64_t{minute} * 60);
  }
};

// Lines are clock value, a number, flag and subject; Y, y and Yes read as forced, N and X as
// unforced, and after the one separating blank the subject keeps any further blanks and any
// percent signs.
TEST_F(NextEventAnnouncement, RowTexts) {
  struct Case {
    std::string line;
    const char* nextRow;
    const char* subjectRow;
  } cases[] = {
      {std::to_string(Local(3, 5, 7, 5)) + " 120 Y Daily backup\n",
       " Next event: 5 Mar 07:05 (forced) ", " Subject: Daily backup "},
      {std::to_string(Local(3, 12, 6, 30)) + " 120 y x\n", " Next event: 12 Mar 06:30 (forced) ",
       " Subject: x "},
      {std::to_string(Local(12, 31, 23, 59)) + " 005 N none\n",
       " Next event: 31 Dec 23:59 (unforced) ", " Subject: none "},
      // Summer time: the label is the local wall time all the same.
      {std::to_string(Local(7, 4, 12, 0)) + " 1 Yes  lead\n", " Next event: 4 Jul 12:00 (forced) ",
       " Subject:  lead "},
      {std::to_string(Local(3, 5, 7, 5)) + " 1 X %s%d\n", " Next event: 5 Mar 07:05 (unforced) ",
       " Subject: %s%d "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextEventRowText(ParseEventLine(c.line)), c.nextRow) << c.line;
    EXPECT_EQ(SubjectRowText(ParseEventLine(c.line)), c.subjectRow) << c.line;
  }
}

// The 34-cell next-event text fills screen row 10 from 14 to 47, the 23-cell subject row 12 from
// 14 to 36.
TEST_F(NextEventAnnouncement, ShowsTheRows) {
  ShowNextEvent(console,
                ParseEventLine(std::to_string(Local(3, 5, 7, 5)) + " 120 Y Daily backup\n"));
  EXPECT_EQ(RowText(10, 14, 47), " Next event: 5 Mar 07:05 (forced) ");
  EXPECT_EQ(RowText(12, 14, 36), " Subject: Daily backup ");
}

}  // namespace
}  // namespace zv
