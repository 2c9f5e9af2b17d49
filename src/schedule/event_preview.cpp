#include "schedule/event_preview.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/clock.h"
#include "schedule/event_list.h"
#include "schedule/next_event.h"

namespace zv {
namespace {

constexpr int64_t DAY = 86400;

int64_t DayNumber(const DosDateTime& t) { return DaysFromCivil(t.year, t.month, t.day); }

// A local date and time written without a zone: seconds from 1970-01-01
// 00:00 as the wall clock counts them.
int64_t WallSeconds(const DosDateTime& t) {
  return DayNumber(t) * DAY + int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 + t.second;
}

std::string WallText(int64_t wall, const char* format) {
  time_t secs = static_cast<time_t>(wall);
  tm parts{};
  char buf[32] = "";
  // The wall clock's own calendar, no zone: UTC stands for it.
  if (gmtime_r(&secs, &parts)) std::strftime(buf, sizeof buf, format, &parts);
  return buf;
}

// The wall-clock time an event was written for (its date and time of day,
// rolled over by the calendar), against the one it fires at.
void DaylightNotes(PreviewedEvent& previewed, int64_t day, const ScheduleEntry& entry) {
  const int64_t time = previewed.event.time;
  int64_t written = day * DAY + int64_t{entry.hour} * 3600 + int64_t{entry.minute} * 60;
  int64_t fires = WallSeconds(ClockValueToLocal(time));
  if (fires != written) {
    previewed.notes.push_back(WallText(written, "%H:%M") + " does not exist on " +
                              WallText(written, "%Y-%m-%d") + "; fires at " +
                              WallText(fires, "%H:%M"));
  } else {
    // The wall clock shows this time again after a change back by up to two
    // hours: it happens twice, and fires once, at the first.
    for (int64_t back : {1800, 3600, 5400, 7200}) {
      if (WallSeconds(ClockValueToLocal(time + back)) == written) {
        previewed.notes.push_back(WallText(written, "%H:%M") + " happens twice on " +
                                  WallText(written, "%Y-%m-%d") + "; fires at the first");
        break;
      }
    }
  }
}

// The wall-clock time an entry is written for on a day (days from
// 1970-01-01), as seconds without a zone.
int64_t WrittenAt(int64_t day, const ScheduleEntry& entry) {
  return day * DAY + int64_t{entry.hour} * 3600 + int64_t{entry.minute} * 60;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// Other events at the very same moment never fire once this one has: said
// where a daylight-saving change brought them together. A change that moves
// the clock on by `jump` seconds brings together only times written less
// than that apart, so only those are looked at; the notes come in list
// order. Events written for the same wall-clock time (Saturday 25:30 and
// Sunday 00:90 alike) meet on every date, change or not: that is no note of
// the change's.
void MergeNotes(PreviewedEvent& previewed, const Schedule& schedule, const ExpansionDay& today,
                EventListGenerator::Position chosen, int64_t jump) {
  const int64_t firstDay = DayNumber(today);
  const ScheduleEntry me = schedule[chosen.entry];
  const int64_t written = WrittenAt(firstDay + chosen.dayOffset, me);
  std::vector<EventListGenerator::Position> near;
  for (size_t i = 0; i < schedule.size(); ++i) {
    const ScheduleEntry other = schedule[i];
    if (int32_t{other.hour} * 60 + other.minute == int32_t{me.hour} * 60 + me.minute) continue;
    const int64_t ofDay = WrittenAt(0, other);
    const int64_t from = std::max<int64_t>(
        FloorDiv(written - jump - ofDay + DAY - 1, DAY) - firstDay, FIRST_DAY_OFFSET);
    const int64_t to =
        std::min<int64_t>(FloorDiv(written + jump - ofDay, DAY) - firstDay, LAST_DAY_OFFSET);
    for (int64_t day = from; day <= to; ++day) near.push_back({static_cast<int>(day), i});
  }
  std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) {
    return a.dayOffset != b.dayOffset ? a.dayOffset < b.dayOffset : a.entry < b.entry;
  });
  EventListGenerator list(schedule, today);
  for (const EventListGenerator::Position& at : near) {
    const Event* other = list.At(at);
    if (!other || other->time != previewed.event.time) continue;
    const ScheduleEntry entry = schedule[at.entry];
    if (WrittenAt(firstDay + at.dayOffset, entry) == written) continue;
    char hhmm[16];
    std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", entry.hour, entry.minute);
    previewed.notes.push_back(std::string("the ") + hhmm + " event \"" +
                              std::string(entry.subject) +
                              "\" falls on the same moment and does not fire");
  }
}

// One run's choice, as the selection makes it, and where in the list it lies.
struct Choice {
  std::optional<Event> event;
  bool qualified = false;
  EventListGenerator::Position at;
};

Choice Choose(EventListGenerator& list, int64_t reference, int64_t now) {
  NextEventChooser chooser(reference, now);
  Choice choice;
  while (const Event* event = list.Next()) {
    choice.at = list.Last();
    if (chooser.Offer(*event)) break;
  }
  choice.event = chooser.Choice();
  choice.qualified = chooser.Qualified();
  return choice;
}

}  // namespace

std::vector<std::string> EventNotes(const PreviewedEvent& event) {
  std::vector<std::string> notes;
  notes.reserve(event.notes.size() + 1);
  if (event.dueAtOnce)
    notes.emplace_back(event.lastResort
                           ? "due at once: no event is left to choose, the list's last is taken"
                           : "due at once: missed while no timer ran");
  notes.insert(notes.end(), event.notes.begin(), event.notes.end());
  return notes;
}

std::vector<PreviewedEvent> PreviewEvents(const Schedule& schedule,
                                          const std::optional<std::string>& lastEventLine,
                                          int64_t now, int count) {
  std::vector<PreviewedEvent> events;
  std::optional<int64_t> lastTime = LastEventTime(lastEventLine);
  // An event a run passes over stays passed over as long as the reference
  // time and now only grow, as they do from one chosen event to the next:
  // each run then goes on behind the last choice (its date and schedule
  // line) instead of going through the list from its start again.
  bool resume = false;
  int64_t resumeDay = 0;
  size_t resumeEntry = 0;
  for (int n = 0; n < count; ++n) {
    // Each run expands the schedule from its own date.
    const ExpansionDay today = ClockValueToLocal(now);
    const int64_t firstDay = DayNumber(today);
    const int64_t reference = ReferenceTime(lastTime, now);
    EventListGenerator list(schedule, today);
    if (resume && resumeDay >= firstDay + FIRST_DAY_OFFSET)
      list.MoveTo({static_cast<int>(std::min<int64_t>(resumeDay - firstDay, LAST_DAY_OFFSET + 1)),
                   resumeEntry});
    Choice choice = Choose(list, reference, now);
    if (resume && !choice.event) {
      // Nothing is left behind the last choice, and nothing before it
      // qualifies: the list's last event is taken.
      if (const Event* last = list.Final()) {
        choice.event = *last;
        choice.at = list.Last();
      }
    }
    if (!choice.event) break;
    PreviewedEvent previewed;
    previewed.event = *choice.event;
    const int64_t time = previewed.event.time;
    previewed.dueAtOnce = time <= now;
    previewed.lastResort = !choice.qualified;
    DaylightNotes(previewed, firstDay + choice.at.dayOffset, schedule[choice.at.entry]);
    // Only a change of the zone's offset in the hours before can bring two
    // events written for different times onto one moment.
    auto offset = [](int64_t t) { return WallSeconds(ClockValueToLocal(t)) - t; };
    const int64_t jump = offset(time) - offset(time - 3 * 3600);
    if (jump > 0) MergeNotes(previewed, schedule, today, choice.at, jump);
    events.push_back(std::move(previewed));
    // The event is recorded and the next run starts at once: at its time,
    // or now when it was due at once.
    lastTime = time;
    now = std::max(now, time);
    // A choice that qualified lies behind the reference time; one taken for
    // want of any other may not, and then the next run looks at the whole
    // list again.
    resume = time >= reference;
    resumeDay = firstDay + (choice.qualified ? choice.at.dayOffset : LAST_DAY_OFFSET);
    resumeEntry = choice.qualified ? choice.at.entry + 1 : schedule.size();
  }
  return events;
}

}  // namespace zv
