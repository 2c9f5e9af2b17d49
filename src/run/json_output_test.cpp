#include "run/json_output.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/clock.h"
#include "schedule/event_line.h"
#include "schedule/event_preview.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using Json = nlohmann::json;

// The line parsed, after checking that it is one line of JSON.
Json Parsed(const std::string& line) {
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  return Json::parse(line);  // throws on anything that is not JSON
}

// Rules instead of zone names: the same on every machine, zone files or none.
constexpr const char* BERLIN = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* ST_JOHNS = "NST3:30NDT,M3.2.0,M11.1.0";

TEST(JsonOutput, LocalTimesCarryTheOffsetInForceThen) {
  struct Case {
    const char* zone;
    int64_t unix;
    const char* iso;
  };
  const Case cases[] = {
      {BERLIN, 1773293400, "2026-03-12T06:30:00+01:00"},
      // Either side of the spring change: 01:59:59 winter time, then 03:00.
      {BERLIN, 1774745999, "2026-03-29T01:59:59+01:00"},
      {BERLIN, 1774746000, "2026-03-29T03:00:00+02:00"},
      // 02:30 twice in autumn: the offset tells them apart.
      {BERLIN, 1792888200, "2026-10-25T02:30:00+02:00"},
      {BERLIN, 1792891800, "2026-10-25T02:30:00+01:00"},
      {ST_JOHNS, 1773293400, "2026-03-12T03:00:00-02:30"},
      {ST_JOHNS, 1767225600, "2025-12-31T20:30:00-03:30"},
      {"UTC0", 0, "1970-01-01T00:00:00+00:00"},
      {"<+0130>-1:30:15", 0, "1970-01-01T01:30:15+01:30:15"},
  };
  for (const Case& c : cases) {
    testing::ScopedTimeZone zone(c.zone);
    EXPECT_EQ(IsoLocalTime(c.unix), c.iso) << c.zone << " " << c.unix;
  }
}

TEST(JsonOutput, AnEventWithEveryFieldAndHostileText) {
  testing::ScopedTimeZone zone(BERLIN);
  PreviewedEvent event;
  // ESC ] 52 (a terminal's clipboard), a bell, a line end, U+009B (CSI in
  // one character), DEL, a byte that is no UTF-8, a sequence cut short,
  // quotes and a backslash, and text that is fine as it is.
  event.event = {1774746000, "300", "Y",
                 "\x1B]52;c;aGk=\x07 a\nb \xC2\x9B"
                 "2J \x7F \xFF \xE2\x82 \"q\" \\ caf\xC3\xA9 \xE6\x97\xA5"};
  event.dueAtOnce = true;
  event.notes = {"02:30 does not exist on 2026-03-29; fires at 03:00"};
  const std::string line = EventJsonLine(event);
  EXPECT_EQ(line,
            "{\"time\":\"2026-03-29T03:00:00+02:00\",\"unix\":1774746000,\"day\":\"Sun\","
            "\"exit\":44,\"forced\":true,"
            "\"subject\":\"\\u001b]52;c;aGk=\\u0007 a\\nb \\u009b2J \\u007f \xEF\xBF\xBD "
            "\xEF\xBF\xBD\xEF\xBF\xBD \\\"q\\\" \\\\ caf\xC3\xA9 \xE6\x97\xA5\","
            "\"notes\":[\"due at once: missed while no timer ran\","
            "\"02:30 does not exist on 2026-03-29; fires at 03:00\"]}\n");
  // No raw control byte anywhere, and the text reads back as it was meant.
  for (const char c : line.substr(0, line.size() - 1))
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << line;
  EXPECT_EQ(line.find("\xC2\x9B"), std::string::npos);
  const Json parsed = Parsed(line);
  EXPECT_EQ(parsed["subject"],
            "\x1B]52;c;aGk=\x07 a\nb \xC2\x9B"
            "2J \x7F \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD \"q\" \\ caf\xC3\xA9 \xE6\x97\xA5");

  // Unforced, no notes: an empty array; the exit code as a run ends with it.
  event.event = ParseEventLine("1773293400 120 n Daily backup\n");
  event.dueAtOnce = false;
  event.notes.clear();
  EXPECT_EQ(EventJsonLine(event),
            "{\"time\":\"2026-03-12T06:30:00+01:00\",\"unix\":1773293400,\"day\":\"Thu\","
            "\"exit\":120,\"forced\":false,\"subject\":\"Daily backup\",\"notes\":[]}\n");
  event.event = ParseEventLine("1773293400 -1 X x\n");
  EXPECT_EQ(Parsed(EventJsonLine(event))["exit"], 255);
  EXPECT_EQ(Parsed(EventJsonLine(event))["forced"], false);
}

TEST(JsonOutput, FindingsSayWhereWhenKnownAndFilesTheirCounts) {
  struct Case {
    Diagnostic diagnostic;
    const char* line;
  };
  const Case cases[] = {
      {{12, 9, Severity::Error, "time \"7:30\" is not HH:MM"},
       "{\"type\":\"finding\",\"file\":\"d\\u001b[2J/ZVTIMER.CFG\",\"line\":12,\"column\":9,"
       "\"severity\":\"error\",\"message\":\"time \\\"7:30\\\" is not HH:MM\"}\n"},
      {{3, 0, Severity::Warning, "line of 300 characters"},
       "{\"type\":\"finding\",\"file\":\"d\\u001b[2J/ZVTIMER.CFG\",\"line\":3,"
       "\"severity\":\"warning\",\"message\":\"line of 300 characters\"}\n"},
      {{0, 0, Severity::Error, "cannot be read \xFF"},
       "{\"type\":\"finding\",\"file\":\"d\\u001b[2J/ZVTIMER.CFG\","
       "\"severity\":\"error\",\"message\":\"cannot be read \xEF\xBF\xBD\"}\n"},
      {{0, 0, Severity::Note, "a note"},
       "{\"type\":\"finding\",\"file\":\"d\\u001b[2J/ZVTIMER.CFG\","
       "\"severity\":\"note\",\"message\":\"a note\"}\n"},
  };
  for (const Case& c : cases) {
    const std::string line = FindingJsonLine("d\x1B[2J/ZVTIMER.CFG", c.diagnostic);
    EXPECT_EQ(line, c.line);
    Parsed(line);
  }
  FileCheck check;
  check.lines = 14;
  check.Add(12, 9, Severity::Error, "x");
  check.Add(13, 1, Severity::Warning, "y");
  check.Add(14, 1, Severity::Warning, "z");
  check.Add(0, 0, Severity::Note, "n");
  const std::string line = FileJsonLine("ZVTIMER.CFG", check);
  EXPECT_EQ(line,
            "{\"type\":\"file\",\"file\":\"ZVTIMER.CFG\",\"lines\":14,\"errors\":1,"
            "\"warnings\":2,\"notes\":1}\n");
  Parsed(line);
  const std::string directory = DirectoryJsonLine("/srv/timer", check);
  EXPECT_EQ(directory,
            "{\"type\":\"directory\",\"directory\":\"/srv/timer\",\"errors\":1,"
            "\"warnings\":2,\"notes\":1}\n");
  Parsed(directory);
}

// The record's time may be any number: the count saturates.
TEST(JsonOutput, TheTimeLeftOfARecordAtTheClocksEnd) {
  StatusReport status;
  status.waiting = true;
  status.next = ParseEventLine("9223372036854775807 1 N x");
  status.now = -3;
  EXPECT_EQ(Parsed(StatusJsonLine(status)).at("seconds_left"), INT64_MAX);
}

}  // namespace
}  // namespace zv
