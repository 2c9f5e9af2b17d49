#include "schedule/schedule_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "schedule/event_line.h"
#include "schedule/schedule_file.h"
#include "support/decimal.h"
#include "support/dos/text_file.h"
#include "support/exit_codes.h"
#include "support/files.h"

namespace zv {
namespace {

constexpr const char* kDayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};
constexpr int16_t kNotAssigned = 999;

// A valid schedule line as the ordering warnings need it.
struct Event {
  size_t line;
  size_t timeColumn;
  std::string time;  // as written
  uint8_t days;      // bit p: "*" at mask position p (0 = Monday)
  int32_t minutes;   // hour * 60 + minute as the run reads them
};

std::string RuleText(const ScheduleRuleBroken& broken, size_t lineLength) {
  auto field = [&broken] { return Quoted(broken.field); };
  switch (broken.rule) {
    case ScheduleRule::None: break;
    case ScheduleRule::TooShort:
      return Joined({"line too short for a schedule line (", std::to_string(lineLength),
                     " characters with its line end; at least 18)"});
    case ScheduleRule::NoDayMask: return "day mask missing";
    case ScheduleRule::NoTime: return "time missing";
    case ScheduleRule::NoErrorlevel: return "errorlevel missing";
    case ScheduleRule::NoForcedFlag: return "forced flag missing";
    case ScheduleRule::NoSubject: return "subject missing";
    case ScheduleRule::DayMaskLength: return Joined({"day mask ", field(), " is not 7 characters"});
    case ScheduleRule::TimeLength: return Joined({"time ", field(), " is not HH:MM"});
    case ScheduleRule::ErrorlevelLength:
      return Joined({"errorlevel ", field(), " is longer than 3 characters"});
    case ScheduleRule::ForcedFlagLetter:
      return Joined({"forced flag ", field(), " begins with neither Y nor N"});
    case ScheduleRule::DayMaskCharacter:
      return Joined({"day mask holds ", field(), "; only \"*\" and \"-\" mark the days"});
  }
  return "breaks a rule";
}

// The whole text is a decimal number: an optional sign and digits only.
bool IsNumber(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string TimeText(int16_t hour, int16_t minute) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
  return buf;
}

const char* OwnExitCode(int code) {
  switch (code) {
    case 1: return "an error";
    case 2: return "ESC";
    case 3: return "an illegal abort semaphore";
    default: return nullptr;
  }
}

void CheckFields(FileCheck& check, size_t number, std::string_view line, const ScheduleFields& f,
                 ScheduleTime readAs, const int16_t (&functionKeys)[10]) {
  auto column = [line](std::string_view field) {
    return static_cast<size_t>(field.data() - line.data()) + 1;
  };

  std::string_view time = f.time;
  if (!IsNumber(time.substr(0, 2)) || time[2] != ':' || !IsNumber(time.substr(3)))
    check.Add(number, column(f.time), Severity::Warning,
              Joined({"time ", Quoted(time), " is not HH:MM in digits; it is read as ",
                      TimeText(readAs.hour, readAs.minute)}));

  int16_t errorlevel = WrapTo16Bits(LeadingNumberOrZero(f.errorlevelToken));
  if (!IsNumber(f.errorlevelToken))
    check.Add(number, column(f.errorlevelToken), Severity::Warning,
              Joined({"errorlevel ", Quoted(f.errorlevelToken), " is not a number; it is read as ",
                      std::to_string(errorlevel)}));
  int exitCode = errorlevel & 0xFF;
  const char* own = OwnExitCode(exitCode);
  const std::string level = Joined({"errorlevel ", std::to_string(errorlevel)});
  if (errorlevel < 0 || errorlevel > 255) {
    check.Add(
        number, column(f.errorlevelToken), Severity::Warning,
        Joined({level, " is outside 0..255; the timer ends with exit code ",
                std::to_string(exitCode), own ? ", its own exit code for " : "", own ? own : ""}));
  } else if (own) {
    check.Add(number, column(f.errorlevelToken), Severity::Warning,
              Joined({level, " is the timer's own exit code for ", own}));
  }
  if (const char* sig = StoppingSignalOfExitCode(exitCode))
    check.Add(number, column(f.errorlevelToken), Severity::Warning,
              Joined({level, " is also the exit code of a timer stopped by ", sig,
                      "; a script cannot tell the event from the stop"}));
  for (int n = 1; n <= 10; ++n) {
    int16_t key = functionKeys[n - 1];
    if (key == 0 || key == kNotAssigned || (key & 0xFF) != exitCode) continue;
    check.Add(number, column(f.errorlevelToken), Severity::Warning,
              Joined({level, " is also the errorlevel of F", std::to_string(n),
                      "; a script cannot tell the event from the key"}));
  }

  std::string_view flag = f.forcedFlag;
  if (flag != "Y" && flag != "y" && flag != "N" && flag != "n") {
    bool forced = flag[0] == 'Y' || flag[0] == 'y';
    check.Add(number, column(f.forcedFlag), Severity::Warning,
              Joined({"forced flag ", Quoted(flag), " is not Y or N; it is read as ",
                      forced ? "Y (forced)" : "N (unforced)"}));
  }
}

// An event listed after a later event of the same day is passed over once
// the later one has fired, and of two events at one day and time only the
// first ever fires: the list is taken in schedule order within a day.
void CheckOrder(FileCheck& check, const std::vector<Event>& events) {
  constexpr int kNoDay = 7;
  // For each event, the first day on which an earlier event of that day has
  // its time, and that earlier event: found among the events sorted once by
  // time, then line.
  std::vector<uint8_t> sameDay(events.size(), kNoDay);
  std::vector<size_t> sameAs(events.size()), byTime(events.size());
  for (size_t i = 0; i < byTime.size(); ++i) byTime[i] = i;
  std::sort(byTime.begin(), byTime.end(), [&events](size_t a, size_t b) {
    return events[a].minutes != events[b].minutes ? events[a].minutes < events[b].minutes : a < b;
  });
  std::array<size_t, 7> firstOnDay{};
  unsigned seenDays = 0;  // the days of the events at this time so far
  for (size_t k = 0; k < byTime.size(); ++k) {
    const size_t i = byTime[k];
    if (k == 0 || events[byTime[k - 1]].minutes != events[i].minutes) seenDays = 0;
    if (unsigned repeated = events[i].days & seenDays) {
      sameDay[i] = static_cast<uint8_t>(std::countr_zero(repeated));
      sameAs[i] = firstOnDay[sameDay[i]];
    }
    for (unsigned fresh = events[i].days & ~seenDays; fresh != 0; fresh &= fresh - 1)
      firstOnDay[static_cast<size_t>(std::countr_zero(fresh))] = i;
    seenDays |= events[i].days;
  }

  // The latest event so far on each day, in schedule order.
  std::array<const Event*, 7> latest{};
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    int orderDay = kNoDay;
    const Event* later = nullptr;
    for (unsigned days = e.days; days != 0; days &= days - 1) {
      const auto p = static_cast<size_t>(std::countr_zero(days));
      if (latest[p] && e.minutes < latest[p]->minutes && orderDay == kNoDay) {
        orderDay = static_cast<int>(p);
        later = latest[p];
      }
      if (!latest[p] || e.minutes > latest[p]->minutes) latest[p] = &e;
    }
    // Each warning names the first day it holds on; the two come in the
    // order of their days.
    auto warnOrder = [&] {
      check.Add(e.line, e.timeColumn, Severity::Warning,
                Joined({e.time, " is listed after the later ", later->time, " of line ",
                        std::to_string(later->line), " on ", kDayNames[orderDay],
                        "; it is passed over once that one fires"}));
    };
    auto warnSame = [&] {
      check.Add(e.line, e.timeColumn, Severity::Warning,
                Joined({"same day and time as line ", std::to_string(events[sameAs[i]].line), " (",
                        kDayNames[sameDay[i]], " ", e.time, "); only the first of them fires"}));
    };
    if (orderDay <= sameDay[i]) {
      if (orderDay != kNoDay) warnOrder();
      if (sameDay[i] != kNoDay) warnSame();
    } else {
      warnSame();
      if (orderDay != kNoDay) warnOrder();
    }
  }
}

}  // namespace

FileCheck CheckSchedule(TextFile& file, const int16_t (&functionKeys)[10]) {
  FileCheck check;
  check.opened = true;
  std::vector<Event> events;
  bool broken = false;
  bool anyDay = false;

  std::string line;
  size_t number = 0;
  while (std::optional<PhysicalLine> read = ReadPhysicalLine(file, line, SCHEDULE_LINE_KEEP)) {
    ++number;
    check.WarnLongLine(number, read->length, SCHEDULE_LINE_KEEP, "are read");
    if (!read->terminated) {
      if (ClassifyLine(line) == LineKind::Schedule)
        check.Add(number, 0, Severity::Warning, "last line without a line end; it is ignored");
      break;
    }
    if (ClassifyLine(line) != LineKind::Schedule) continue;
    ++check.lines;
    ScheduleFields fields = SplitScheduleLine(line);
    ScheduleRuleBroken rule = CheckScheduleFields(line, fields);
    if (rule.rule != ScheduleRule::None) {
      broken = true;
      check.Add(number, rule.offset + 1, Severity::Error, RuleText(rule, line.size()));
      continue;
    }
    ScheduleTime time = ReadScheduleTime(fields.time);
    CheckFields(check, number, line, fields, time, functionKeys);
    Event e{number, static_cast<size_t>(fields.time.data() - line.data()) + 1,
            std::string(fields.time), 0, int32_t{time.hour} * 60 + time.minute};
    for (size_t p = 0; p < 7; ++p)
      if (fields.dayMask[p] == '*') e.days = static_cast<uint8_t>(e.days | (1u << p));
    anyDay = anyDay || e.days != 0;
    events.push_back(e);
  }
  CheckOrder(check, events);

  if (check.lines == 0) {
    check.Add(0, 0, Severity::Error, "no schedule line (nothing but comments and short lines)");
  } else if (!broken && !anyDay) {
    check.Add(0, 0, Severity::Error, "no event on any day (every day mask is all \"-\")");
  }
  SortByLine(check);
  return check;
}

FileCheck CheckScheduleFile(const int16_t (&functionKeys)[10]) {
  ClearFileFailure();
  std::unique_ptr<TextFile> file = TextFile::Open(SCHEDULE_FILE, OpenMode::Read);
  if (!file) {
    FileCheck check;
    std::string why = LastFileFailure() ? LastFileFailure()->reason : "not a readable file";
    check.Add(0, 0, Severity::Error, "cannot be opened: " + why);
    return check;
  }
  FileCheck check = CheckSchedule(*file, functionKeys);
  file->Close();
  return check;
}

}  // namespace zv
