/*
 * Tests the selection of the next event, both through files and through NextEventChooser in
 * memory. ReferenceTime is checked straight from record lines, then SelectNextEvent is run over
 * event lists written to disk with CR LF ends, and each case's choice is checked again by offering
 * the same lines to a chooser. Some tests run ExpandEventList before the selection, to follow the
 * clock across daylight-saving changes and across a clock set back. The rest cover failures and
 * the read-back of NEXTEVEN.DAT.
 */
#include "schedule/next_event.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "schedule/event_list.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// Each record line goes through LastEventTime and then ReferenceTime against a fixed now of 1000.
// A line that does not begin with a number gives no time and so falls back to now, like no record
// at all.
TEST(NextEventReference, LastEventRecordOrNow) {
  const int64_t now = 1000;
  struct Case {
    const char* name;
    std::optional<std::string> record;
    int64_t reference;
  } cases[] = {
      {"no record", std::nullopt, now},
      {"earlier event", "400 120 Y x\n", 400},
      {"event at now", "1000 120 Y x\n", 1000},
      {"clock set back", "1500 120 Y x\n", 1500},
      {"a record a day ahead", "87400 120 Y x\n", 87400},
      {"a record more than a day ahead", "87401 120 Y x\n", now},
      {"the farthest record", "9223372036854775807 120 Y x\n", now},
      {"empty record", "", now},
      {"not a number", "garbage 120 Y x\n", now},
      {"blank line", "\n", now},
  };
  // The limit is exclusive: 87400 is exactly RECORD_AHEAD_LIMIT ahead and still counts, while
  // 87401 does not. For the largest int64 value, the unsigned difference exceeds the limit, so the
  // result is now.
  for (const Case& c : cases)
    EXPECT_EQ(ReferenceTime(LastEventTime(c.record), now), c.reference) << c.name;
}

class NextEventSelection : public testing::FakeWorld {
 protected:
  // An event line whose time is `offset` seconds from the fixture's now, with the given flag and
  // subject and an LF end.
  std::string At(int64_t offset, const char* flag, const char* subject) {
    return std::to_string(now + offset) + " 120 " + flag + " " + subject + "\n";
  }
  // The event list on disk as the expansion writes it, CR LF line ends.
  void WriteList(const std::vector<std::string>& lines) {
    std::string bytes;
    // Each line's final LF is dropped and CR LF put in its place, so every line passed in must end
    // with exactly one LF.
    for (const std::string& line : lines) bytes += line.substr(0, line.size() - 1) + "\r\n";
    WriteBytes(dir / "EVENTS.TMP", bytes);
  }
  std::string OnDisk(const std::string& line) { return line.substr(0, line.size() - 1) + "\r\n"; }

  // Copied from the clock when the fixture is built; a test that later calls clock.Set must use
  // clock.now, not this.
  int64_t now = clock.now;
  FileFailure failure;
};

// Worked case "a forced event missed since the last event": the reference is -1000, so -2000 Y is
// not later than it, -500 N is unforced and not later than now, and -400 Y qualifies, giving index
// 2.
TEST_F(NextEventSelection, Rule) {
  struct Case {
    const char* name;
    std::optional<int64_t> lastEvent;  // offset from now
    std::vector<std::pair<int64_t, const char*>> list;
    size_t chosen;
  } cases[] = {
      {"first later than now, forced or not",
       std::nullopt,
       {{-100, "Y"}, {0, "Y"}, {0, "N"}, {60, "N"}, {120, "Y"}},
       3},
      {"without a record a missed forced event is not caught up",
       std::nullopt,
       {{-100, "Y"}, {30, "Y"}},
       1},
      {"a forced event missed since the last event",
       -1000,
       {{-2000, "Y"}, {-500, "N"}, {-400, "Y"}, {60, "N"}},
       2},
      {"unforced events of that span are passed over",
       -1000,
       {{-500, "n"}, {-300, "No"}, {60, "N"}},
       2},
      {"an event at now counts as missed", -1000, {{0, "N"}, {0, "Y"}, {10, "N"}}, 1},
      {"any flag but N counts as forced", -1000, {{-500, "X"}, {60, "N"}}, 0},
      {"a record up to a day ahead: events up to it stay done",
       5000,
       {{-10, "Y"}, {100, "N"}, {5000, "Y"}, {6000, "N"}},
       3},
      {"a record more than a day ahead counts as now", 86401, {{-10, "Y"}, {100, "N"}}, 1},
      {"equal times: the twin of the last event is never chosen",
       -600,
       {{-600, "Y"}, {-600, "Y"}, {300, "Y"}},
       2},
      {"list order, not time order", std::nullopt, {{10 * 3600, "N"}, {3 * 3600, "N"}}, 0},
      {"nothing qualifies: the last line",
       std::nullopt,
       {{-300, "N"}, {-200, "Y"}, {-100, "N"}},
       2},
  };
  for (const Case& c : cases) {
    // Removed each time, so that a case without lastEvent starts with no record and its reference
    // time is now.
    std::filesystem::remove(dir / "LASTEVEN.DAT");
    if (c.lastEvent)
      WriteBytes(dir / "LASTEVEN.DAT", std::to_string(now + *c.lastEvent) + " 120 Y last\r\n");
    std::vector<std::string> lines;
    for (size_t i = 0; i < c.list.size(); ++i)
      lines.push_back(
          At(c.list[i].first, c.list[i].second, ("event " + std::to_string(i)).c_str()));
    WriteList(lines);
    ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written)
        << c.name;
    EXPECT_EQ(ReadBytes(dir / "NEXTEVEN.DAT"), OnDisk(lines[c.chosen])) << c.name;
    // The same choice from the list in memory.
    std::optional<int64_t> last;
    if (c.lastEvent) last = now + *c.lastEvent;
    // The same reference the file path computes, taken from the offset directly rather than
    // through a record line.
    NextEventChooser chooser(ReferenceTime(last, now), now);
    for (const std::string& line : lines)
      if (chooser.Offer(ParseEventLine(line))) break;
    ASSERT_TRUE(chooser.Choice()) << c.name;
    EXPECT_EQ(ComposeEventLine(*chooser.Choice()), lines[c.chosen]) << c.name;
  }
}

// With the reference an hour back, the first missed forced event qualifies. Once it is recorded,
// it is no longer later than the reference and the second one qualifies. After that, only the
// coming event is left.
TEST_F(NextEventSelection, CatchingUpIsOneEventPerRun) {
  std::vector<std::string> lines = {At(-900, "Y", "first missed"), At(-600, "Y", "second missed"),
                                    At(3600, "N", "coming")};
  WriteList(lines);
  WriteBytes(dir / "LASTEVEN.DAT", std::to_string(now - 3600) + " 5 Y long ago\r\n");
  ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written);
  EXPECT_EQ(ReadBytes(dir / "NEXTEVEN.DAT"), OnDisk(lines[0]));

  // That run recorded the first one; the next run takes the second.
  WriteBytes(dir / "LASTEVEN.DAT", ReadBytes(dir / "NEXTEVEN.DAT"));
  ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written);
  EXPECT_EQ(ReadBytes(dir / "NEXTEVEN.DAT"), OnDisk(lines[1]));

  WriteBytes(dir / "LASTEVEN.DAT", ReadBytes(dir / "NEXTEVEN.DAT"));
  ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written);
  EXPECT_EQ(ReadBytes(dir / "NEXTEVEN.DAT"), OnDisk(lines[2]));
}

// At 08:00 the 18:00 line comes first in the list and already qualifies, so the morning line is
// never offered, even though it fires earlier.
TEST_F(NextEventSelection, EveningLineListedBeforeMorningLine) {
  clock.Set(2026, 3, 11, 8, 0, 0);
  WriteBytes(dir / "ZVTIMER.CFG", "******* 18:00 20 N Evening\r\n******* 09:00 10 N Morning\r\n");
  ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
  ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written);
  EXPECT_EQ(ReadBytes(dir / "NEXTEVEN.DAT"),
            std::to_string(LocalToClockValue(2026, 3, 11, 18 * 3600)) + " 20 N Evening\r\n");
}

// The fake world keeps New York's rules (EST5EDT).
TEST_F(NextEventSelection, OverlapEventFiresOnceAtItsFirstOccurrence) {
  // 1 November 2026: 01:00 to 02:00 comes twice, first in EDT, then in EST.
  for (const char* flag : {"N", "Y"}) {
    SCOPED_TRACE(flag);
    std::filesystem::remove(dir / "LASTEVEN.DAT");
    clock.Set(2026, 11, 1, 0, 30, 0);
    WriteBytes(dir / "ZVTIMER.CFG", std::string("******* 01:30 120 ") + flag + " Overlap\r\n");
    ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
    ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written);
    // The first 01:30 of the day, as its comment gives it in UTC; it is later than now, so it
    // qualifies whether forced or not.
    const std::string first = std::string("1793511000 120 ") + flag + " Overlap\r\n";  // 05:30 UTC
    EXPECT_EQ(ReadBytes(dir / "NEXTEVEN.DAT"), first);
    // It fires, and the next run starts as the clock shows 01:30 again.
    WriteBytes(dir / "LASTEVEN.DAT", first);
    // An hour on, the wall clock shows 01:30 again, but the listed 1 November event equals the
    // record and is no longer later than the reference, so the next day's event is chosen.
    clock.now = 1793511000 + 3600;
    EXPECT_EQ(clock.Local().hour, 1);
    EXPECT_EQ(clock.Local().minute, 30);
    ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
    ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written);
    EXPECT_EQ(ReadBytes(dir / "NEXTEVEN.DAT"),
              std::string("1793601000 120 ") + flag + " Overlap\r\n");  // 2 Nov, EST
  }
}

TEST_F(NextEventSelection, TwoEventsMovedOntoOneInstantByTheGap) {
  // Sunday 8 March 2026 has no 02:00 to 03:00: both events fall on 03:00
  // EDT. The first in the list is taken; its twin is never taken after it.
  clock.Set(2026, 3, 7, 12, 0, 0);
  WriteBytes(
      dir / "ZVTIMER.CFG",
      "------* 02:00 10 Y First\r\n------* 02:30 20 Y Second\r\n------* 09:00 30 Y Later\r\n");
  ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
  ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written);
  EXPECT_EQ(ReadBytes(dir / "NEXTEVEN.DAT"), "1772953200 10 Y First\r\n");
  WriteBytes(dir / "LASTEVEN.DAT", ReadBytes(dir / "NEXTEVEN.DAT"));
  // Both gap events now share the record's time, so Second is not later than the reference and is
  // passed over, leaving Later.
  clock.now = 1772953200;
  ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
  ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written);
  EXPECT_EQ(ReadBytes(dir / "NEXTEVEN.DAT"), "1772974800 30 Y Later\r\n");
}

TEST_F(NextEventSelection, ClockSetBackDoesNotRepeatAnEvent) {
  WriteBytes(dir / "ZVTIMER.CFG", "******* 06:30 120 Y Daily backup\r\n");
  const std::string today = "1773225000 120 Y Daily backup\r\n";     // 11 March 06:30 EDT
  const std::string tomorrow = "1773311400 120 Y Daily backup\r\n";  // 12 March
  struct Case {
    const char* name;
    int64_t record;  // the last event's time
    const std::string& chosen;
  } cases[] = {
      {"the event fired, then the clock went back an hour", 1773225000, tomorrow},
      {"a record a day ahead still holds", 1773225000 - 3600 + 86400, tomorrow},
      {"a record more than a day ahead is taken for broken", 1773225000 - 3600 + 86401, today},
  };
  // The clock is at 05:30, an hour before the event. In the first case the record lies an hour
  // ahead, so today's 06:30 is not later than it. In the second case the record is exactly a day
  // ahead and is still within the limit. In the third case it is one second more than a day ahead,
  // so the reference falls back to now and today's event is taken.
  for (const Case& c : cases) {
    clock.Set(2026, 3, 11, 5, 30, 0);
    WriteBytes(dir / "LASTEVEN.DAT", std::to_string(c.record) + " 120 Y Daily backup\r\n");
    ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written)
        << c.name;
    ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written)
        << c.name;
    EXPECT_EQ(ReadBytes(dir / "NEXTEVEN.DAT"), c.chosen) << c.name;
  }
}

TEST_F(NextEventSelection, ChoiceIsTheListLineByteForByte) {
  WriteBytes(dir / "ZVTIMER.CFG", "******* 06:30 120 N   Daily\tbackup  \r\n");
  ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
  ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written);
  std::string list = ReadBytes(dir / "EVENTS.TMP");
  std::string next = ReadBytes(dir / "NEXTEVEN.DAT");
  ASSERT_GE(next.size(), 2u);
  EXPECT_EQ(next.substr(next.size() - 2), "\r\n");
  EXPECT_NE(list.find(next), std::string::npos);
  // "Daily\tbackup  \r\n" is 16 bytes, so the subject with its tab and trailing spaces ends the
  // record unchanged.
  EXPECT_EQ(next.find("Daily\tbackup  \r\n"), next.size() - 16);
}

TEST_F(NextEventSelection, Failures) {
  EXPECT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure),
            SelectResult::OpenFailed);  // no event list
  EXPECT_EQ(failure.path, "EVENTS.TMP");
  EXPECT_EQ(failure.reason, std::strerror(ENOENT));
  // An empty list returns before NEXTEVEN.DAT is deleted or opened. That is why no file appears
  // and the failure keeps the empty path it was reset to.
  WriteBytes(dir / "EVENTS.TMP", "");
  failure = {};
  EXPECT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure),
            SelectResult::OpenFailed);  // nothing to choose
  EXPECT_EQ(failure.path, "");          // and no file failed
  EXPECT_FALSE(testing::Exists(dir / "NEXTEVEN.DAT"));

  WriteBytes(dir / "EVENTS.TMP", OnDisk(At(60, "N", "x")));
  // With NEXTEVEN.DAT a directory, the write fails with EISDIR even though a line was chosen.
  testing::PlantBusyDirectory(dir / "NEXTEVEN.DAT");
  EXPECT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure),
            SelectResult::OpenFailed);
  EXPECT_EQ(failure.path, "NEXTEVEN.DAT");
  EXPECT_EQ(failure.reason, std::strerror(EISDIR));

  // A record that cannot be read is no missing record.
  WriteBytes(dir / "LASTEVEN.DAT", OnDisk(At(-60, "Y", "y")));
  // A reader that fails on LASTEVEN.DAT yields RecordUnreadable rather than treating the record as
  // missing, which would let the forced event at -60 be skipped.
  EXPECT_EQ(SelectNextEvent(dir, clock.now, testing::ReadFault("LASTEVEN.DAT", 0), &failure),
            SelectResult::RecordUnreadable);
  EXPECT_EQ(failure.path, "LASTEVEN.DAT");
  EXPECT_EQ(failure.reason, std::strerror(EIO));
}

TEST(NextEventChoice, InMemory) {
  const int64_t now = 1000;
  std::vector<Event> list = {ParseEventLine("900 120 Y a\n"), ParseEventLine("950 120 N b\n"),
                             ParseEventLine("1200 120 N c\n"), ParseEventLine("1300 120 Y d\n")};
  auto choose = [&](int64_t reference) {
    NextEventChooser chooser(reference, now);
    for (const Event& e : list)
      if (chooser.Offer(e)) break;
    return std::make_pair(chooser.Choice(), chooser.Qualified());
  };
  // A chooser that was offered nothing holds no choice.
  EXPECT_EQ(NextEventChooser(now, now).Choice(), std::nullopt);
  EXPECT_EQ(choose(now), std::make_pair(std::optional<Event>(list[2]), true));
  EXPECT_EQ(choose(800), std::make_pair(std::optional<Event>(list[0]), true));
  // Nothing qualifies: the last line.
  EXPECT_EQ(choose(1300), std::make_pair(std::optional<Event>(list[3]), false));

  // Offered an event at a time, the choice is final at the first that
  // qualifies; later events change nothing.
  NextEventChooser chooser(now, now);
  // The first offer does not qualify yet still becomes the fallback choice, so Choice is already
  // set.
  EXPECT_FALSE(chooser.Offer(list[0]));
  EXPECT_EQ(chooser.Choice(), list[0]);
  EXPECT_TRUE(chooser.Offer(list[2]));
  // Once a choice is made, Offer returns true straight away and the later event leaves the choice
  // unchanged.
  EXPECT_TRUE(chooser.Offer(list[3]));
  EXPECT_EQ(chooser.Choice(), list[2]);
}

class NextEventRecord : public testing::FakeWorld {
 protected:
  FileFailure failure;
};

TEST_F(NextEventRecord, ReadBackWithItsLineEnd) {
  EXPECT_EQ(ReadNextEventRecord(dir, SystemFileReader(), &failure), std::nullopt);
  WriteBytes(dir / "NEXTEVEN.DAT", "");
  EXPECT_EQ(ReadNextEventRecord(dir, SystemFileReader(), &failure), std::nullopt);
  WriteBytes(dir / "NEXTEVEN.DAT", "1773300000 120 Y Daily backup\r\nsecond 1 N x\r\n");
  // The missing file and the empty file both give nothing. For the two-line file, only the first
  // line comes back, with its CR LF read as a single LF.
  EXPECT_EQ(ReadNextEventRecord(dir, SystemFileReader(), &failure),
            "1773300000 120 Y Daily backup\n");
}

}  // namespace
}  // namespace zv
