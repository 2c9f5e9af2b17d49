#include "schedule/event_preview.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "schedule/event_line.h"
#include "schedule/event_list.h"
#include "schedule/next_event.h"
#include "support/dos/clock.h"

namespace zv {
namespace {

constexpr int64_t kDay = 86400;

// The event list of one start-up, with what the selection and the notes need
// of each line.
struct Expansion {
  int64_t firstDay = 0;                 // days from 1970-01-01 of the start-up's date
  std::string text;                     // the event list as the expansion writes it
  std::vector<std::string_view> lines;  // into `text`
  std::vector<SelectionFields> fields;
  std::vector<EventOrigin> origins;
};

void Expand(Expansion& x, const std::vector<ScheduleEntry>& entries, const DosDateTime& today) {
  x.firstDay = DaysFromCivil(today.year, today.month, today.day);
  x.origins.clear();
  x.text = BuildEventList(entries, today, &x.origins);
  x.lines.clear();
  x.lines.reserve(x.origins.size());
  std::string_view text = x.text;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    x.lines.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  // Split when the selection first asks for a line: most runs choose from
  // the first part of the list.
  x.fields.clear();
  x.fields.reserve(x.lines.size());
}

const SelectionFields& FieldsAt(Expansion& x, size_t i) {
  while (x.fields.size() <= i) x.fields.push_back(SplitForSelection(x.lines[x.fields.size()]));
  return x.fields[i];
}

// A local date and time written without a zone: seconds from 1970-01-01
// 00:00 as the wall clock counts them.
int64_t WallSeconds(const DosDateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kDay + int64_t{t.hour} * 3600 +
         int64_t{t.minute} * 60 + t.second;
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
void DaylightNotes(PreviewedEvent& event, const Expansion& x, size_t index,
                   const std::vector<ScheduleEntry>& entries) {
  const EventOrigin& origin = x.origins[index];
  const ScheduleEntry& entry = entries[origin.entry];
  int64_t written = (x.firstDay + origin.dayOffset) * kDay + int64_t{entry.hour} * 3600 +
                    int64_t{entry.minute} * 60;
  DosDateTime local = ClockValueToLocal(event.time);
  int64_t fires = WallSeconds(local);
  if (fires != written) {
    event.notes.push_back(WallText(written, "%H:%M") + " does not exist on " +
                          WallText(written, "%Y-%m-%d") + "; fires at " + WallText(fires, "%H:%M"));
  } else {
    // The wall clock shows this time again after a change back by up to two
    // hours: it happens twice, and fires once, at the first.
    for (int64_t back : {1800, 3600, 5400, 7200}) {
      if (WallSeconds(ClockValueToLocal(event.time + back)) == written) {
        event.notes.push_back(WallText(written, "%H:%M") + " happens twice on " +
                              WallText(written, "%Y-%m-%d") + "; fires at the first");
        break;
      }
    }
  }
}

// Other events at the very same moment never fire once this one has: said
// where a daylight-saving change brought them together.
void MergeNotes(PreviewedEvent& event, Expansion& x, size_t index,
                const std::vector<ScheduleEntry>& entries) {
  const EventOrigin& mine = x.origins[index];
  const ScheduleEntry& me = entries[mine.entry];
  for (size_t j = 0; j < x.lines.size(); ++j) {
    if (j == index || FieldsAt(x, j).eventTime != event.time) continue;
    const ScheduleEntry& other = entries[x.origins[j].entry];
    if (int32_t{other.hour} * 60 + other.minute == int32_t{me.hour} * 60 + me.minute) continue;
    char hhmm[16];
    std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", other.hour, other.minute);
    event.notes.push_back(std::string("the ") + hhmm + " event \"" + other.subject +
                          "\" falls on the same moment and does not fire");
  }
}

}  // namespace

std::vector<PreviewedEvent> PreviewEvents(const std::vector<ScheduleEntry>& entries,
                                          std::optional<std::string> lastEventLine, int64_t now,
                                          int count) {
  std::vector<PreviewedEvent> events;
  Expansion x;
  bool expanded = false;
  for (int n = 0; n < count; ++n) {
    // Each run expands the schedule from its own date: the list is the same
    // as long as the date is.
    DosDateTime today = ClockValueToLocal(now);
    if (!expanded || DaysFromCivil(today.year, today.month, today.day) != x.firstDay) {
      Expand(x, entries, today);
      expanded = true;
    }
    int64_t reference = ReferenceTime(lastEventLine, now);
    std::optional<size_t> chosen = ChooseNextEventIn(
        x.lines.size(), [&x](size_t i) -> const SelectionFields& { return FieldsAt(x, i); },
        reference, now);
    if (!chosen) break;
    const SelectionFields& fields = FieldsAt(x, *chosen);
    PreviewedEvent event;
    event.line = std::string(x.lines[*chosen]);
    event.time = fields.eventTime;
    event.dueAtOnce = event.time <= now;
    event.lastResort = !QualifiesAsNextEvent(fields, reference, now);
    DaylightNotes(event, x, *chosen, entries);
    // Only a change of the zone's offset in the hours before can bring two
    // events written for different times onto one moment.
    auto offset = [](int64_t t) { return WallSeconds(ClockValueToLocal(t)) - t; };
    if (offset(event.time) != offset(event.time - 3 * 3600)) MergeNotes(event, x, *chosen, entries);
    events.push_back(std::move(event));
    // The event is recorded and the next run starts at once: at its time,
    // or now when it was due at once.
    lastEventLine = events.back().line;
    now = std::max(now, events.back().time);
  }
  return events;
}

}  // namespace zv
