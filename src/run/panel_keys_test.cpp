#include "run/panel_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "screen/main_window.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::FakeWorld;
using testing::ScreenShot;
using testing::WriteBytes;

constexpr uint8_t MAIN_ATTR = 0x17;  // light grey on blue

constexpr char INI[] =
    "Logging = N\r\nLogDirectory = none\r\n"
    "F1 = 150\r\nF2 = 0\r\nF3 = 0\r\nF4 = 0\r\nF5 = 0\r\nF6 = 0\r\nF7 = 0\r\nF8 = 0\r\nF9 = "
    "0\r\nF10 = 200\r\n";

char32_t Cp(unsigned char byte) { return Cp437ToUnicode(byte); }

class PanelKeyTest : public FakeWorld {
 protected:
  PanelKeyTest() {
    // The terminal's sleep ends when a key arrives; so does this one.
    waits.keyArrived = [this] { return !backend.typed.empty(); };
    WriteBytes(dir / "ZVTIMER.INI", INI);
    DrawMainWindow(console);
    RefreshClock(console, clock.Local());
    ShowSubjectRow(console, " Subject: Daily backup ");
    ShowMessage(console, " a message under the shadow ");
  }

  // Runs `show`, reading files through `reader`, and takes a picture of the
  // screen `afterTicks` ticks into its wait.
  using Show = void (*)(Console&, Ticks&, const WorkDir&, const FileReader&);
  ScreenShot ShowAndCapture(Show show, int64_t afterTicks = 1,
                            const FileReader& reader = SystemFileReader()) {
    ScreenShot shot;
    waits.at.emplace_back(waits.slept + afterTicks, [&shot, this] { shot = Shoot(); });
    show(console, ticks, dir, reader);
    EXPECT_TRUE(shot.taken) << "the panel did not wait";
    return shot;
  }
};

// ---------------------------------------------------------------------------
// The wait, for each of the three panels.

// The Alt keys panel reads no file.
void ShowAltKeys(Console& console, Ticks& ticks, const WorkDir&, const FileReader&) {
  ShowAltKeysPanel(console, ticks);
}

struct PanelCase {
  const char* name;
  void (*show)(Console&, Ticks&, const WorkDir&, const FileReader&);
  int left, top, width, height;  // the box as drawn, screen coordinates
  friend void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }
};

const PanelCase PANELS[] = {
    {"LastEvent", ShowLastEventPanel, 13, 11, 56, 5},
    {"FunctionKeys", ShowFunctionKeysPanel, 39, 7, 30, 9},
    {"AltKeys", ShowAltKeys, 39, 9, 30, 7},
};

class PanelWaitTest : public PanelKeyTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelWaitTest, ClosesByItselfAfter91TicksWithTheScreenAsBefore) {
  const PanelCase& p = GetParam();
  const ScreenCells before = console.Contents();
  const int64_t start = waits.slept;
  ScreenShot last = ShowAndCapture(p.show, 90);

  EXPECT_EQ(waits.slept - start, 91);
  EXPECT_EQ(last.text(p.left + 2, p.top + p.height - 1, 15), " Press any key ")
      << "closed too early";
  EXPECT_TRUE(console.Contents() == before);

  // The main window's console state is back: a write lands on the blank
  // before "<ESC>" in light grey on blue.
  EXPECT_EQ(console.CurrentAttribute(), MAIN_ATTR);
  console.Write("Z");
  EXPECT_EQ(console.CellAt(12, 18), (Cell{U'Z', MAIN_ATTR}));
}

TEST_P(PanelWaitTest, KeyWaitingAtOpenClosesAtOnceAndIsConsumedWhole) {
  const PanelCase& p = GetParam();
  struct Key {
    const char* name;
    std::vector<int> codes;
  };
  const Key keys[] = {{"x", {'x'}}, {"ESC", {27}}, {"F1", {0, 0x3B}}, {"Alt-E", {0, 0x12}}};
  for (const Key& key : keys) {
    SCOPED_TRACE(key.name);
    const ScreenCells before = console.Contents();
    const int64_t start = waits.slept;
    for (int code : key.codes) backend.typed.push_back(code);
    backend.typed.push_back('q');  // typed after it, for the run loop

    p.show(console, ticks, dir, SystemFileReader());

    EXPECT_EQ(waits.slept, start);
    EXPECT_TRUE(console.Contents() == before);
    ASSERT_TRUE(console.KeyWaiting());
    EXPECT_EQ(console.ReadKey(), 'q');
    EXPECT_FALSE(console.KeyWaiting());
  }
}

TEST_P(PanelWaitTest, KeyDuringTheWaitClosesAtOnce) {
  const PanelCase& p = GetParam();
  const ScreenCells before = console.Contents();
  const int64_t start = waits.slept;
  waits.at.emplace_back(start + 10, [this] { backend.TypeExtended(0x3B); });

  p.show(console, ticks, dir, SystemFileReader());

  EXPECT_EQ(waits.slept - start, 10);
  EXPECT_FALSE(console.KeyWaiting());
  EXPECT_TRUE(console.Contents() == before);
}

INSTANTIATE_TEST_SUITE_P(PanelKeys, PanelWaitTest, ::testing::ValuesIn(PANELS),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// The Last event panel: the record as it is now.

class LastEventShownTest : public PanelKeyTest {
 protected:
  // 12 March 2026, 06:30 local time.
  int64_t EventTime() { return LocalToClockValue(2026, 3, 12, 6 * 3600 + 30 * 60); }
  void WriteRecord(const std::string& flag, const std::string& subject) {
    WriteBytes(dir / "LASTEVEN.DAT",
               std::to_string(EventTime()) + " 120 " + flag + " " + subject + "\r\n");
  }
  // The box's inner row with the text, columns 14 to 67.
  std::string ContentRow(const FileReader& reader = SystemFileReader()) {
    ScreenShot shot = ShowAndCapture(ShowLastEventPanel, 1, reader);
    return shot.text(14, 13, 54);
  }
  // The text as it should stand at (3, 3) of the box, padded to the row.
  static std::string Row(const std::string& text) {
    std::string row = " " + text;
    size_t chars = 0;
    for (char c : row) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return row + std::string(54 - chars, ' ');
  }
};

TEST_F(LastEventShownTest, RecordThatCannotBeShownGivesTheNoInformationText) {
  const std::string t = std::to_string(EventTime());
  struct Case {
    const char* name;
    std::optional<std::string> record;
  };
  const Case cases[] = {
      {"no record", std::nullopt},      {"empty record", ""},
      {"empty line", "\r\n"},           {"no flag", t + " 120\r\n"},
      {"no subject", t + " 120 Y\r\n"}, {"time not a number", "noon 120 Y Daily backup\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "LASTEVEN.DAT");
    if (c.record) WriteBytes(dir / "LASTEVEN.DAT", *c.record);
    EXPECT_EQ(ContentRow(), Row(" No last event information available "));
  }
}

TEST_F(LastEventShownTest, ARecordThatCannotBeReadIsSaidToBeSo) {
  // Not "no information": the record is there, and the next start will
  // refuse it.
  WriteRecord("Y", "Daily backup");
  EXPECT_EQ(ContentRow(testing::ReadFault("LASTEVEN.DAT", 0)),
            Row(" LASTEVEN.DAT could not be read "));
  std::filesystem::remove(dir / "LASTEVEN.DAT");
  std::filesystem::create_directory(dir / "LASTEVEN.DAT");
  EXPECT_EQ(ContentRow(), Row(" LASTEVEN.DAT could not be read "));
}

TEST_F(LastEventShownTest, AnErrorlevelTokenThatIsNoNumberStillShowsTheEvent) {
  // The schedule lets such a token through and the event fired with it; the
  // panel does not show the errorlevel anyway.
  WriteBytes(dir / "LASTEVEN.DAT", std::to_string(EventTime()) + " 5a Y Daily backup\r\n");
  EXPECT_EQ(ContentRow(), Row(" 12 Mar 06:30 (forced) Daily backup "));
}

// ---------------------------------------------------------------------------
// The Function keys panel: ZVTIMER.INI as it is now.

class FunctionKeysShownTest : public PanelKeyTest {
 protected:
  // Columns 40 to 67 of the five key rows: the inner box around the lines.
  std::vector<std::string> KeyRows(const FileReader& reader = SystemFileReader()) {
    ScreenShot shot = ShowAndCapture(ShowFunctionKeysPanel, 1, reader);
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

TEST_F(FunctionKeysShownTest, ShowsTheValuesOfTheFileUnchecked) {
  WriteBytes(dir / "ZVTIMER.INI",
             "; function keys\r\nLogging = N\r\nF1 = 999\r\nF2 = 0\r\nF3 =\r\nF4 = 150\r\n"
             "f5 = 120\r\nF6 = 99\r\nF7 = -1\r\nF9 = 251\r\nF10 = 250\r\n");
  const std::vector<std::string> expected = {
      Line("", "99", 1),     Line("", "-1", 2),     Line("", "0", 3),
      Line("150", "251", 4), Line("120", "250", 5), EMPTY_ROW,
  };
  EXPECT_EQ(KeyRows(), expected);
}

TEST_F(FunctionKeysShownTest, ReadsTheLinesAsTheRunDoes) {
  // No blank needed after "=", and the tail of a long comment is no key line.
  WriteBytes(dir / "ZVTIMER.INI", "F1=150\r\n;" + std::string(254, '-') + "F2 = 160\r\nF3=\t170");
  const std::vector<std::string> rows = KeyRows();
  EXPECT_EQ(rows[0], Line("150", "0", 1));
  EXPECT_EQ(rows[1], Line("0", "0", 2));
  EXPECT_EQ(rows[2], Line("170", "0", 3));
}

TEST_F(FunctionKeysShownTest, ReadsTheFileAfreshEachTime) {
  WriteBytes(dir / "ZVTIMER.INI", "F1 = 150\r\n");
  EXPECT_EQ(KeyRows()[0], Line("150", "0", 1));
  WriteBytes(dir / "ZVTIMER.INI", "F1 = 200\r\n");
  EXPECT_EQ(KeyRows()[0], Line("200", "0", 1));
}

TEST_F(FunctionKeysShownTest, AFileThatCannotBeReadShowsThatAndNoValue) {
  // The failure comes after F1's line: its value may be stale, so no value
  // is shown at all.
  WriteBytes(dir / "ZVTIMER.INI", "F1 = 150\r\nF1 = 200\r\n");
  const std::vector<std::string> rows = KeyRows(testing::ReadFault("ZVTIMER.INI", 10));
  EXPECT_EQ(rows[0], "  Could not read ZVTIMER.INI");
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], EMPTY_ROW) << i;
}

TEST_F(FunctionKeysShownTest, WithoutTheFileNothingIsDrawnAndNoKeyTaken) {
  std::filesystem::remove(dir / "ZVTIMER.INI");
  const ScreenCells before = console.Contents();
  const int64_t start = waits.slept;
  backend.typed.push_back('x');

  ShowFunctionKeysPanel(console, ticks, dir, SystemFileReader());

  EXPECT_EQ(waits.slept, start);
  EXPECT_TRUE(console.Contents() == before);
  ASSERT_TRUE(console.KeyWaiting());
  EXPECT_EQ(console.ReadKey(), 'x');
}

}  // namespace
}  // namespace zv
