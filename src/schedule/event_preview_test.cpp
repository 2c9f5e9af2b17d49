#include "schedule/event_preview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "schedule/event_line.h"
#include "schedule/event_list.h"
#include "schedule/next_event.h"
#include "testing/test_fakes.h"

namespace zv {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// A schedule of valid lines, held as a start-up holds it.
std::unique_ptr<Schedule> Entries(const std::vector<std::string>& lines) {
  auto schedule = std::make_unique<Schedule>();
  ScheduleReader reader(*schedule);
  for (const std::string& line : lines) EXPECT_TRUE(reader.Add(line)) << line;
  return schedule;
}

// "2026-03-12 06:30 Daily backup [due] (note)" for each event.
std::vector<std::string> Shown(const std::vector<PreviewedEvent>& events) {
  std::vector<std::string> out;
  for (const PreviewedEvent& e : events) {
    DosDateTime t = ClockValueToLocal(e.event.time);
    char head[40];
    std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d ", t.year, t.month, t.day, t.hour,
                  t.minute);
    std::string line = head + e.event.subject;
    if (e.dueAtOnce) line += e.lastResort ? " [last resort]" : " [due]";
    for (const std::string& note : e.notes) line += " (" + note + ")";
    out.push_back(line);
  }
  return out;
}

class EventPreview : public testing::FakeWorld {
 protected:
  EventPreview() : zone_("Europe/Berlin") { clock.Set(2026, 3, 11, 5, 50); }  // a Wednesday
  int64_t At(int year, int month, int day, int hour, int minute) {
    return LocalToClockValue(year, month, day, int64_t{hour} * 3600 + int64_t{minute} * 60);
  }
  testing::ScopedTimeZone zone_;
  FileFailure failure;
};

TEST_F(EventPreview, TheEventsOfTheComingDaysInTheOrderTheyFire) {
  auto entries = Entries({"******* 02:00 110 Y Nightly\n", "*****-- 06:30 120 N Daily backup\n",
                          "-----*- 09:00 140 N Weekly report\n"});
  EXPECT_EQ(
      Shown(PreviewEvents(*entries, std::nullopt, clock.now, 6)),
      (std::vector<std::string>{"2026-03-11 06:30 Daily backup", "2026-03-12 02:00 Nightly",
                                "2026-03-12 06:30 Daily backup", "2026-03-13 02:00 Nightly",
                                "2026-03-13 06:30 Daily backup", "2026-03-14 02:00 Nightly"}));
  // Each one as LASTEVEN.DAT would record it: the event line itself.
  auto events = PreviewEvents(*entries, std::nullopt, clock.now, 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(ComposeEventLine(events[0].event),
            std::to_string(At(2026, 3, 11, 6, 30)) + " 120 N Daily backup\n");
}

TEST_F(EventPreview, MissedForcedEventsAreCaughtUpOnePerRunAndDueAtOnce) {
  auto entries = Entries({"******* 02:00 110 Y Nightly\n", "******* 04:00 111 N Unforced\n",
                          "*****-- 06:30 120 N Daily backup\n"});
  std::string last = std::to_string(At(2026, 3, 10, 1, 0)) + " 110 Y Nightly\n";
  EXPECT_EQ(
      Shown(PreviewEvents(*entries, last, clock.now, 4)),
      (std::vector<std::string>{"2026-03-10 02:00 Nightly [due]", "2026-03-11 02:00 Nightly [due]",
                                "2026-03-11 06:30 Daily backup", "2026-03-12 02:00 Nightly"}));
}

TEST_F(EventPreview, AnEventListedAfterALaterOneOfItsDayIsPassedOver) {
  auto entries = Entries({"--*---- 18:00 20 N Evening\n", "--*---- 09:00 10 N Morning\n"});
  clock.Set(2026, 3, 11, 8, 0);
  EXPECT_EQ(Shown(PreviewEvents(*entries, std::nullopt, clock.now, 3)),
            (std::vector<std::string>{"2026-03-11 18:00 Evening", "2026-03-18 18:00 Evening",
                                      "2026-03-25 18:00 Evening"}));
}

TEST_F(EventPreview, DaylightSavingChangesMoveAndMergeEventsWithANote) {
  auto entries = Entries({"******* 02:30 110 Y Nightly\n", "******* 02:00 111 N Other\n"});
  clock.Set(2026, 3, 28, 12, 0);
  EXPECT_EQ(Shown(PreviewEvents(*entries, std::nullopt, clock.now, 2)),
            (std::vector<std::string>{"2026-03-29 03:00 Nightly (02:30 does not exist on "
                                      "2026-03-29; fires at 03:00) (the 02:00 "
                                      "event \"Other\" falls on the same moment and does not fire)",
                                      "2026-03-30 02:30 Nightly"}));
  clock.Set(2026, 10, 24, 12, 0);
  EXPECT_EQ(Shown(PreviewEvents(*entries, std::nullopt, clock.now, 2)),
            (std::vector<std::string>{
                "2026-10-25 02:30 Nightly (02:30 happens twice on 2026-10-25; fires at the first)",
                "2026-10-26 02:30 Nightly"}));
}

// Two events at one moment are noted only where the change is what brings
// them together: Saturday 25:30 and Sunday 00:90 are the same wall-clock time
// on every date, also where the change falls at midnight, just before them.
TEST_F(EventPreview, EventsWrittenForTheSameWallClockTimeGetNoDaylightSavingNote) {
  struct Case {
    const char* zone;
    int year, month, day;  // the Saturday before the change
    std::vector<std::string> lines;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"America/Havana",
       2026,
       3,
       7,  // Sunday 00:00 jumps to 01:00
       {"-----*- 25:30 5 N Saturday late\n", "------* 00:90 6 N Sunday early\n"},
       {"2026-03-08 01:30 Saturday late"}},
      {"America/Santiago",
       2026,
       9,
       5,  // Sunday 00:00 jumps to 01:00
       {"-----*- 25:30 5 N Saturday late\n", "------* 00:90 6 N Sunday early\n"},
       {"2026-09-06 01:30 Saturday late"}},
      {"America/Santiago",
       2026,
       4,
       4,  // Sunday 00:00 goes back to Saturday 23:00
       {"-----*- 25:30 5 N Saturday late\n", "------* 00:90 6 N Sunday early\n"},
       {"2026-04-05 01:30 Saturday late"}},
      // The gap at midnight does bring Sunday 00:30 onto 01:00.
      {"America/Havana",
       2026,
       3,
       7,
       {"------* 00:30 5 N In the gap\n", "------* 01:00 6 N After it\n"},
       {"2026-03-08 01:00 In the gap (00:30 does not exist on 2026-03-08; fires at 01:00) "
        "(the 01:00 event \"After it\" falls on the same moment and does not fire)"}},
  };
  for (const Case& c : cases) {
    testing::ScopedTimeZone inZone(c.zone);
    clock.Set(c.year, c.month, c.day, 12, 0);
    EXPECT_EQ(Shown(PreviewEvents(*Entries(c.lines), std::nullopt, clock.now, 1)), c.shown)
        << c.zone << " " << c.month;
  }
}

TEST_F(EventPreview, WithNothingToChooseTheListsLastLineFiresAgainAndAgain) {
  // Written more than a week back, every event is past and unforced.
  auto entries = Entries({"******* -9999 9 N Long ago\n"});
  auto events = PreviewEvents(*entries, std::nullopt, clock.now, 3);
  ASSERT_EQ(events.size(), 3u);
  for (const PreviewedEvent& e : events) {
    EXPECT_TRUE(e.dueAtOnce);
    EXPECT_TRUE(e.lastResort);
    EXPECT_EQ(e.event.time, events[0].event.time);
  }
}

// The preview against the timer itself: run after run, expand and select
// through the files, record the chosen line as the due check does, and move
// the clock to the event (or leave it when the event was due at once).
TEST_F(EventPreview, EqualsTheRunsOneAfterAnother) {
  const std::string schedule =
      "******* 02:00 110 Y Nightly\n*****-- 06:30 120 N Daily backup\n--*---- 18:00 20 N Evening\n"
      "--*---- 09:00 10 N Morning\n-----*- 09:00 140 Y Weekly report\n******* 23:59 7 y Late\n"
      "------* 25:30 8 N Past midnight\n";
  WriteBytes(dir / "ZVTIMER.CFG", schedule);
  std::string last = std::to_string(At(2026, 3, 9, 23, 0)) + " 110 Y Nightly\n";
  WriteBytes(dir / "LASTEVEN.DAT", last);
  clock.Set(2026, 3, 25, 5, 50);  // the Sunday after is the spring change in Berlin

  Schedule held;
  ASSERT_EQ(LoadScheduleFile(dir, held, SystemFileReader(), &failure), ScheduleLoad::Valid);
  std::vector<PreviewedEvent> preview = PreviewEvents(held, last, clock.now, 40);
  ASSERT_EQ(preview.size(), 40u);
  for (size_t i = 0; i < preview.size(); ++i) {
    ASSERT_EQ(ExpandEventList(dir, clock.now, SystemFileReader(), &failure), ExpandResult::Written);
    ASSERT_EQ(SelectNextEvent(dir, clock.now, SystemFileReader(), &failure), SelectResult::Written);
    std::string chosen = ReadBytes(dir / "NEXTEVEN.DAT");
    std::string expected = ComposeEventLine(preview[i].event);
    expected.insert(expected.size() - 1, "\r");  // text mode on disk
    EXPECT_EQ(chosen, expected) << "run " << i;
    WriteBytes(dir / "LASTEVEN.DAT", chosen);
    if (clock.now < preview[i].event.time) clock.now = preview[i].event.time;
  }
}

}  // namespace
}  // namespace zv
