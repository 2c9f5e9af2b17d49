/*
 * Tests the compiler-style form of findings, the escaping done by Quoted, and the order SortByLine
 * gives together with the tallies FileCheck keeps.
 */
#include "text/diagnostic.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(Diagnostic, WrittenAsCompilersWriteThem) {
  struct Case {
    Diagnostic d;
    const char* text;
  };
  // A column of 0 drops only the column; a line of 0 drops both.
  const Case cases[] = {
      {{12, 9, Severity::Error, "time \"7:30\" is not HH:MM"},
       "F.CFG:12:9: error: time \"7:30\" is not HH:MM"},
      {{14, 0, Severity::Warning, "w"}, "F.CFG:14: warning: w"},
      {{0, 0, Severity::Error, "no schedule line"}, "F.CFG: error: no schedule line"},
      {{0, 0, Severity::Note, "left behind"}, "F.CFG: note: left behind"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDiagnostic("F.CFG", c.d), c.text);
}

TEST(Diagnostic, QuotedTextStaysOnOneLine) {
  EXPECT_EQ(Quoted("7:30"), "\"7:30\"");
  EXPECT_EQ(Quoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // Expects tab, line end and escape to come out as ^I, ^J and ^[.
  EXPECT_EQ(Quoted("x\ty\n\x1B"), "\"x^Iy^J^[\"");
  EXPECT_EQ(Quoted("\xC2\x9B\"\xFF"), "\"\\u009B\\\"\\xFF\"");
  EXPECT_EQ(Quoted("\xC3\xA9t\xC3\xA9"), "\"\xC3\xA9t\xC3\xA9\"");  // UTF-8 as it is
}

TEST(Diagnostic, SortedByPlaceWithFileFindingsLast) {
  FileCheck check;
  check.Add(0, 0, Severity::Error, "file");
  check.Add(3, 9, Severity::Warning, "b");
  check.Add(3, 0, Severity::Warning, "a");
  check.Add(1, 5, Severity::Error, "first");
  check.Add(3, 9, Severity::Warning, "c");
  check.Add(0, 0, Severity::Note, "n");
  SortByLine(check);
  std::vector<std::string> order;
  for (const Diagnostic& d : check.diagnostics) order.push_back(d.text);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "a", "b", "c", "file", "n"}));
  EXPECT_EQ(check.Count(Severity::Error), 2u);
  EXPECT_EQ(check.Count(Severity::Warning), 3u);
  EXPECT_EQ(check.Count(Severity::Note), 1u);
}

}  // namespace
}  // namespace zv
