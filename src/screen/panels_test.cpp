#include "screen/panels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "schedule/event_line.h"
#include "screen/main_window.h"
#include "settings/settings.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::FakeWorld;
using testing::ScreenShot;

constexpr uint8_t BOX_ATTR = 0x71;     // blue on light grey
constexpr uint8_t SHADOW_ATTR = 0x11;  // blue on the main window's blue
constexpr uint8_t MAIN_ATTR = 0x17;    // light grey on blue

char32_t Cp(unsigned char byte) { return Cp437ToUnicode(byte); }

class PanelTest : public FakeWorld {
 protected:
  PanelTest() {
    DrawMainWindow(console);
    RefreshClock(console, clock.Local());
    ShowSubjectRow(console, " Subject: Daily backup ");
    ShowMessage(console, " a message under the shadow ");
  }

  // Opens a panel with `open`, takes a picture of the screen and closes it
  // again; the screen must then be as before.
  template <typename Open>
  ScreenShot OpenAndCapture(Open open) {
    const ScreenCells before = console.Contents();
    const ScreenCells under = open(console);
    EXPECT_TRUE(under == before);
    const ScreenShot shot = Shoot();
    ClosePanel(console, under);
    EXPECT_TRUE(console.Contents() == before);
    return shot;
  }
};

// ---------------------------------------------------------------------------
// The common frame, for each of the three panels.

struct PanelCase {
  const char* name;
  ScreenCells (*open)(Console&);
  int left, top, width, height;  // the box as drawn, screen coordinates
  const char* title;
  int titleCol;  // relative to the box
  friend void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }
};

ScreenCells OpenNoLastEvent(Console& console) { return OpenLastEventPanel(console, {}); }
ScreenCells OpenSomeFunctionKeys(Console& console) {
  return OpenFunctionKeysPanel(console, std::array<int16_t, 10>{150, 0, 0, 0, 0, 0, 0, 0, 0, 200});
}

const PanelCase PANELS[] = {
    {"LastEvent", OpenNoLastEvent, 13, 11, 56, 5, " Last Event ", 25},
    {"FunctionKeys", OpenSomeFunctionKeys, 39, 7, 30, 9, " Function keys ", 8},
    {"AltKeys", OpenAltKeysPanel, 39, 9, 30, 7, " Alt keys ", 10},
};

class PanelFrameTest : public PanelTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelFrameTest, DrawsShadowBoxTitleAndHintAndTouchesNothingElse) {
  const PanelCase& p = GetParam();
  const ScreenCells before = console.Contents();
  ScreenShot shot = OpenAndCapture(p.open);
  const int right = p.left + p.width - 1, bottom = p.top + p.height - 1;

  EXPECT_EQ(shot.at(p.left, p.top), (Cell{Cp(0xC9), BOX_ATTR}));
  EXPECT_EQ(shot.at(p.left + 1, p.top), (Cell{Cp(0xCD), BOX_ATTR}));
  EXPECT_EQ(shot.at(right, p.top), (Cell{Cp(0xBB), BOX_ATTR}));
  EXPECT_EQ(shot.at(p.left, p.top + 1), (Cell{Cp(0xBA), BOX_ATTR}));
  EXPECT_EQ(shot.at(p.left + 1, p.top + 1), (Cell{U' ', BOX_ATTR}));
  EXPECT_EQ(shot.at(right, bottom - 1), (Cell{Cp(0xBA), BOX_ATTR}));
  EXPECT_EQ(shot.at(p.left, bottom), (Cell{Cp(0xC8), BOX_ATTR}));
  EXPECT_EQ(shot.at(p.left + 1, bottom), (Cell{Cp(0xCD), BOX_ATTR}));
  EXPECT_EQ(shot.at(right, bottom), (Cell{Cp(0xBC), BOX_ATTR}));

  const std::string title = p.title;
  EXPECT_EQ(shot.text(p.left + p.titleCol - 1, p.top, static_cast<int>(title.size())), title);
  EXPECT_EQ(shot.at(p.left + p.titleCol - 1, p.top).attr, BOX_ATTR);
  EXPECT_EQ(shot.text(p.left + 2, bottom, 15), " Press any key ");
  EXPECT_EQ(shot.at(p.left + 2, bottom).attr, BOX_ATTR);

  // The shadow: one column left of the box from its second row down, and
  // one row below it, ending one column short of the box's right edge.
  const Cell block{Cp(0xDB), SHADOW_ATTR};
  for (int row = p.top + 1; row <= bottom; ++row)
    EXPECT_EQ(shot.at(p.left - 1, row), block) << "row " << row;
  for (int col = p.left - 1; col < right; ++col)
    EXPECT_EQ(shot.at(col, bottom + 1), block) << "col " << col;

  // Nothing outside box and shadow changed: no row wrapped, nothing scrolled.
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    for (int col = 1; col <= SCREEN_COLS; ++col) {
      bool inBox = col >= p.left && col <= right && row >= p.top && row <= bottom;
      bool inShadow = (col == p.left - 1 && row > p.top && row <= bottom + 1) ||
                      (row == bottom + 1 && col >= p.left - 1 && col < right);
      if (!inBox && !inShadow) {
        EXPECT_EQ(shot.at(col, row), before[CellIndex(col, row)]) << col << "," << row;
      }
    }
  }

  // While the panel is open the cursor stands on the hint, in the box's colours.
  EXPECT_EQ(shot.x, p.left + 2);
  EXPECT_EQ(shot.y, bottom);
  EXPECT_EQ(shot.attr, BOX_ATTR);
}

TEST_P(PanelFrameTest, ClosingGivesBackTheMainWindowsConsoleState) {
  const PanelCase& p = GetParam();
  OpenAndCapture(p.open);
  // A write lands on the blank before "<ESC>" in light grey on blue.
  EXPECT_EQ(console.CurrentAttribute(), MAIN_ATTR);
  console.Write("Z");
  EXPECT_EQ(console.CellAt(12, 18), (Cell{U'Z', MAIN_ATTR}));
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelFrameTest, ::testing::ValuesIn(PANELS),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// The Last event panel.

class LastEventPanelTest : public PanelTest {
 protected:
  // 12 March 2026, 06:30 local time.
  int64_t EventTime() { return LocalToClockValue(2026, 3, 12, 6 * 3600 + 30 * 60); }
  // The box's inner row with the text, columns 14 to 67, for a record of
  // the event whose line is `line`.
  std::string ContentRow(const LastEventRecord& record) {
    ScreenShot shot = OpenAndCapture([&](Console& c) { return OpenLastEventPanel(c, record); });
    return shot.text(14, 13, 54);
  }
  std::string ContentRow(const std::string& flag, const std::string& subject) {
    LastEventRecord record;
    record.event = ParseEventLine(std::to_string(EventTime()) + " 120 " + flag + " " + subject);
    return ContentRow(record);
  }
  // The text as it should stand at (3, 3) of the box, padded to the row.
  static std::string Row(const std::string& text) {
    std::string row = " " + text;
    size_t chars = 0;
    for (char c : row) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return row + std::string(54 - chars, ' ');
  }
};

TEST_F(LastEventPanelTest, ShowsDateFlagAndSubjectOfTheRecord) {
  struct Case {
    const char* flag;
    const char* shownAs;
  };
  const Case cases[] = {{"Y", "(forced)"},
                        {"y", "(forced)"},
                        {"N", "(unforced)"},
                        {"n", "(unforced)"},
                        {"X", "(unforced)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    EXPECT_EQ(ContentRow(c.flag, "Daily backup"),
              Row(std::string(" 12 Mar 06:30 ") + c.shownAs + " Daily backup "));
  }
}

TEST_F(LastEventPanelTest, SubjectIsShownLiterally) {
  EXPECT_EQ(ContentRow("N", "100% done %s %d %n"),
            Row(" 12 Mar 06:30 (unforced) 100% done %s %d %n "));
}

TEST_F(LastEventPanelTest, ControlCharactersOfTheSubjectAreShownInPlace) {
  // Backspaces would move the text back over the date, a bell would ring.
  EXPECT_EQ(ContentRow("N", "ab\b\b\bc\a"), Row(" 12 Mar 06:30 (unforced) ab◘◘◘c• "));
  EXPECT_EQ(backend.beeps, 0);
}

TEST_F(LastEventPanelTest, TextOfMoreThan50CharactersIsCutAndEndsInABlank) {
  // Multi-byte characters in the subject: the rule counts characters, so a
  // count of bytes would cut these texts too early.
  const std::vector<std::string> chars = [] {
    std::vector<std::string> out = {"é", "ü", "€"};
    for (char c = 'A'; c <= 'Z'; ++c) out.emplace_back(1, c);
    return out;
  }();
  auto subject = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += chars[i % chars.size()];
    return s;
  };
  const std::string prefix = " 12 Mar 06:30 (forced) ";  // 23 characters
  struct Case {
    size_t subjectChars;  // the text is 24 characters longer
    size_t shownChars;
  };
  const Case cases[] = {{26, 26}, {27, 27}, {28, 27}, {120, 27}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subjectChars);
    EXPECT_EQ(ContentRow("Y", subject(c.subjectChars)), Row(prefix + subject(c.shownChars) + " "));
  }
}

TEST_F(LastEventPanelTest, WideCharactersCountTwoCellsAndAreNeverCutInHalf) {
  const std::string prefix = " 12 Mar 06:30 (forced) ";  // 23 cells
  std::string wide;
  for (int i = 0; i < 14; ++i) wide += "\xE6\x97\xA5";  // 日, 28 cells
  // 13 fit in the 27 cells left of the 50; the 14th would straddle the
  // limit, so its first cell stays blank before the shortening blank.
  std::string shown = " " + prefix + wide.substr(0, 13 * 3) + "  ";
  EXPECT_EQ(ContentRow("Y", wide), shown + std::string(54 - (1 + 23 + 26 + 2), ' '));
}

TEST_F(LastEventPanelTest, NoRecordAndAnUnreadableOneAreToldApart) {
  EXPECT_EQ(ContentRow(LastEventRecord{}), Row(" No last event information available "));
  LastEventRecord unreadable;
  unreadable.unreadable = true;
  EXPECT_EQ(ContentRow(unreadable), Row(" LASTEVEN.DAT could not be read "));
}

// ---------------------------------------------------------------------------
// The Function keys panel.

class FunctionKeysPanelTest : public PanelTest {
 protected:
  // Columns 40 to 67 of the five key rows: the inner box around the lines.
  std::vector<std::string> KeyRows(const std::optional<std::array<int16_t, 10>>& values) {
    ScreenShot shot = OpenAndCapture([&](Console& c) { return OpenFunctionKeysPanel(c, values); });
    std::vector<std::string> rows;
    for (int row = 9; row <= 14; ++row) rows.push_back(shot.text(40, row, 28));
    // The right border must survive every line.
    for (int row = 8; row <= 14; ++row) EXPECT_EQ(shot.at(68, row).ch, Cp(0xBA)) << "row " << row;
    return rows;
  }
  static std::string Line(const std::string& a, const std::string& b, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "  F%-2d = %-3s      F%-2d = %-3s  ", n, a.c_str(), n + 5,
                  b.c_str());
    return buf;
  }
  const std::string EMPTY_ROW = std::string(28, ' ');
};

TEST_F(FunctionKeysPanelTest, ShowsTheValuesAsTheyAreAndCutsLongOnes) {
  const std::string mark = testing::EncodeUtf8(Cp(0xAF));
  const std::vector<std::string> expected = {
      Line("", "99", 1),           Line("10" + mark, "-1", 2),  Line("0", "0", 3),
      Line("150", "32" + mark, 4), Line("120", "-1" + mark, 5), EMPTY_ROW,
  };
  // A marked text fills its three columns, so no padding follows it.
  EXPECT_EQ(
      KeyRows(std::array<int16_t, 10>{NOT_ASSIGNED, 1000, 0, 150, 120, 99, -1, 0, 32000, -100}),
      expected);
}

TEST_F(FunctionKeysPanelTest, AFileThatCouldNotBeReadShowsThatAndNoValue) {
  const std::vector<std::string> rows = KeyRows(std::nullopt);
  EXPECT_EQ(rows[0], "  Could not read ZVTIMER.INI");
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], EMPTY_ROW) << i;
}

// ---------------------------------------------------------------------------
// The Alt keys panel.

TEST_F(PanelTest, AltKeysPanelListsTheAltKeysBelowAnEmptyLine) {
  ScreenShot shot = OpenAndCapture(OpenAltKeysPanel);
  auto inner = [&](int row) { return shot.text(40, row, 28); };
  auto pad = [](const std::string& s) { return "  " + s + std::string(26 - s.size(), ' '); };
  EXPECT_EQ(inner(10), pad(""));
  EXPECT_EQ(inner(11), pad("Alt-E  = Last event"));
  EXPECT_EQ(inner(12), pad("Alt-F  = Function keys"));
  EXPECT_EQ(inner(13), pad("Alt-H  = Help"));
  EXPECT_EQ(inner(14), pad(""));
  EXPECT_EQ(shot.at(42, 11).attr, BOX_ATTR);
}

}  // namespace
}  // namespace zv
