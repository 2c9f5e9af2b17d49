#include "schedule/event_line.h"

#include <gtest/gtest.h>

#include <limits>

namespace zv {
namespace {

TEST(EventLineNumbers, AFieldWithoutANumberReadsAsZero) {
  EXPECT_EQ(LeadingNumberOrZero("AB"), 0);
  EXPECT_EQ(LeadingNumberOrZero(" 08"), 8);
}

TEST(EventLineNumbers, ErrorlevelKeepsTheLow16BitsSigned) {
  struct Case {
    int64_t in;
    int16_t out;
  } cases[] = {{120, 120},  {-5, -5},   {32767, 32767}, {32768, -32768},
               {65535, -1}, {65536, 0}, {70000, 4464},  {-32769, 32767}};
  for (const Case& c : cases) EXPECT_EQ(WrapTo16Bits(c.in), c.out) << c.in;
}

TEST(EventLineCompose, SingleBlanksAndOneLineEnd) {
  EXPECT_EQ(ComposeEventLine(MakeEvent(1773225000, "120", "N", "Daily backup")),
            "1773225000 120 N Daily backup\n");
  EXPECT_EQ(ComposeEventLine(MakeEvent(-3600, "5", "Yes", "none")), "-3600 5 Yes none\n");
  // Inner and trailing blanks of the subject belong to it.
  EXPECT_EQ(ComposeEventLine(MakeEvent(7, "1", "Y", "a  b  ")), "7 1 Y a  b  \n");
}

TEST(EventLineCompose, SubjectCutTo98Characters) {
  std::string ascii(120, 'x');
  std::string line = ComposeEventLine(MakeEvent(1773225000, "120", "N", ascii));
  EXPECT_EQ(line, "1773225000 120 N " + std::string(98, 'x') + "\n");

  // Two bytes a character: 98 characters stay whole, none is split.
  std::string accents;
  for (int i = 0; i < 110; ++i) accents += "\xC3\xA9";
  line = ComposeEventLine(MakeEvent(1773225000, "120", "N", accents));
  EXPECT_EQ(line, "1773225000 120 N " + accents.substr(0, 196) + "\n");
}

TEST(EventLineCompose, LineNeverLongerThanTheReadersTake) {
  // A flag that the validation lets through at any length leaves less room
  // for the subject; the cut must not split a UTF-8 character either.
  std::string flag = "Y" + std::string(180, 'e');
  std::string subject;
  for (int i = 0; i < 60; ++i) subject += "\xE2\x82\xAC";  // euro signs, 3 bytes each
  std::string line = ComposeEventLine(MakeEvent(1773225000, "120", flag, subject));
  EXPECT_LE(line.size(), MAX_LINE);
  EXPECT_EQ(line.back(), '\n');
  std::string kept = ParseEventLine(line).subject;
  EXPECT_EQ(kept.size() % 3, 0u);
  EXPECT_EQ(kept, subject.substr(0, kept.size()));
  EXPECT_GE(line.size(), MAX_LINE - 2);  // cut no further than it must
}

TEST(EventLineSplit, FullSplitAtBlanks) {
  struct Case {
    const char* line;
    int64_t time;
    int16_t errorlevel;
    const char* flag;
    const char* subject;
  } cases[] = {
      {"1773225000 120 N Daily backup\n", 1773225000, 120, "N", "Daily backup"},
      {"1773225000 005 Y Mail run\n", 1773225000, 5, "Y", "Mail run"},
      // Tokens of other widths than three and one come out right.
      {"1773225000 5 Yes Short token\n", 1773225000, 5, "Yes", "Short token"},
      {"1773225000 42 No x\n", 1773225000, 42, "No", "x"},
      // Only the one blank behind the flag is dropped.
      {"100 7 y  two  blanks \n", 100, 7, "y", " two  blanks "},
      {"100 7 n none\n", 100, 7, "n", "none"},
      // Not numbers: read as 0. Too large: low 16 bits.
      {"100 ABC Y x\n", 100, 0, "Y", "x"},
      {"100 70000 Y x\n", 100, 4464, "Y", "x"},
      {"-5 -3 Y neg\n", -5, -3, "Y", "neg"},
      // No line end (a hand-made record): nothing of the subject is lost.
      {"100 120 N tail", 100, 120, "N", "tail"},
      {"100\n", 100, 0, "", ""},
      {"", 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    Event e = ParseEventLine(c.line);
    EXPECT_EQ(e.time, c.time) << c.line;
    EXPECT_EQ(e.Errorlevel(), c.errorlevel) << c.line;
    EXPECT_EQ(e.forcedFlag, c.flag) << c.line;
    EXPECT_EQ(e.subject, c.subject) << c.line;
  }
}

TEST(EventLineSplit, OwnLinesComeBackUnchanged) {
  // What the expansion writes, the selection and the due check read back
  // and write again: the record is the list line byte for byte.
  for (const char* line : {"1773225000 120 N Daily backup\n", "-5 7 y  two  blanks \n",
                           "100 abc Yes none\n", "100 1 N Daily\tbackup  \n"})
    EXPECT_EQ(ComposeEventLine(ParseEventLine(line)), line);
}

TEST(EventLineSplit, FlagMeaningsDifferByReader) {
  struct Case {
    const char* flag;
    bool unforcedForSelection;
    bool shownAsForced;
  } cases[] = {
      {"Y", false, true},
      {"y", false, true},
      {"Yes", false, true},
      {"N", true, false},
      {"n", true, false},
      {"No", true, false},
      // Neither letter: forced for the selection, shown as unforced.
      {"X", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    Event e;
    e.forcedFlag = c.flag;
    EXPECT_EQ(e.IsUnforcedForSelection(), c.unforcedForSelection) << c.flag;
    EXPECT_EQ(e.IsShownAsForced(), c.shownAsForced) << c.flag;
  }
}

}  // namespace
}  // namespace zv
