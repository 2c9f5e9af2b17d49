#include "schedule/schedule_check.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "dos/text_file.h"
#include "platform/files.h"
#include "schedule/event_line.h"
#include "schedule/schedule_file.h"
#include "text/chars.h"
#include "text/decimal.h"
#include "text/exit_codes.h"
#include "text/file_names.h"

namespace zv {
namespace {

constexpr const char* DAY_NAMES[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};

std::string RuleText(const ParsedScheduleLine& broken, size_t lineLength) {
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

std::string TimeText(int16_t hour, int16_t minute) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
  return buf;
}

// The days of `days` (bit p: p days after Monday) in words, a run of three
// or more as "Tuesday to Saturday".
std::string DayList(unsigned days) {
  if (days == 0x7F) return "every day";
  auto has = [days](int p) { return ((days >> ((p + 7) % 7)) & 1u) != 0; };
  std::vector<std::string> items;
  for (int p = 0; p < 7; ++p) {
    if (!has(p) || has(p - 1)) continue;  // not the first day of a run
    int end = p;
    while (has(end + 1)) ++end;
    if (end - p >= 2) {
      items.push_back(Joined({DAY_NAMES[p], " to ", DAY_NAMES[end % 7]}));
    } else {
      for (int q = p; q <= end; ++q) items.emplace_back(DAY_NAMES[q % 7]);
    }
  }
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// A time beyond the clock (24:00, 06:61) is added up as it stands: what it
// then is, and on which days it fires. Nothing for a time within the clock.
std::optional<std::string> BeyondTheClock(std::string_view time, int16_t hour, int16_t minute,
                                          unsigned days) {
  if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) return std::nullopt;
  constexpr int32_t DAY = 24 * 60;
  const int32_t total = int32_t{hour} * 60 + minute;
  const int32_t shift = total >= 0 ? total / DAY : -((DAY - 1 - total) / DAY);
  const int32_t minutes = total - shift * DAY;
  const std::string at =
      TimeText(static_cast<int16_t>(minutes / 60), static_cast<int16_t>(minutes % 60));
  if (shift == 0) return Joined({time, " fires at ", at});
  std::string when;
  if (shift == 1) {
    when = "the next day";
  } else if (shift == -1) {
    when = "the day before";
  } else {
    when = Joined({"the day ", std::to_string(shift > 0 ? shift : -shift), " days ",
                   shift > 0 ? "later" : "before"});
  }
  std::string text = Joined({time, " is ", at, " of ", when});
  // The week is expanded from yesterday on: an event this many days behind
  // its line's day comes from a day the expansion never takes when it is
  // due today or soon after, so a start passes it over and the event drifts.
  if (shift >= 2) {
    std::string due = "today";
    if (shift == 3) due = "today and tomorrow";
    if (shift > 3) due = Joined({"today and in the next ", std::to_string(shift - 2), " days"});
    return Joined({text,
                   "; the timer looks ahead from yesterday only, so each start skips "
                   "this line's events due ",
                   due});
  }
  if (days == 0) return text;
  const auto turn = static_cast<unsigned>(((shift % 7) + 7) % 7);
  const unsigned fired = ((days << turn) | (days >> (7 - turn))) & 0x7Fu;
  return Joined({text, ": fires ", DayList(fired)});
}

void CheckFields(FileCheck& check, size_t number, std::string_view line,
                 const ParsedScheduleLine& parsed, const FunctionKeyLevels& functionKeys) {
  const ScheduleEntry& e = parsed.entry;
  auto column = [line](std::string_view field) {
    return static_cast<size_t>(field.data() - line.data()) + 1;
  };

  std::string_view time = parsed.time;
  if (!IsDecimalNumber(time.substr(0, 2)) || time[2] != ':' || !IsDecimalNumber(time.substr(3))) {
    check.Add(number, column(time), Severity::Warning,
              Joined({"time ", Quoted(time), " is not HH:MM in digits; it is read as ",
                      TimeText(e.hour, e.minute)}));
  } else if (std::optional<std::string> beyond = BeyondTheClock(time, e.hour, e.minute, e.days)) {
    check.Add(number, column(time), Severity::Warning, *beyond);
  }

  const size_t tokenColumn = column(e.errorlevelToken);
  int16_t errorlevel = WrapTo16Bits(LeadingNumberOrZero(e.errorlevelToken));
  if (!IsDecimalNumber(e.errorlevelToken))
    check.Add(number, tokenColumn, Severity::Warning,
              Joined({"errorlevel ", Quoted(e.errorlevelToken), " is not a number; it is read as ",
                      std::to_string(errorlevel)}));
  int exitCode = errorlevel & 0xFF;
  const char* own = OwnExitCodeReason(exitCode);
  const std::string level = Joined({"errorlevel ", std::to_string(errorlevel)});
  if (errorlevel < 0 || errorlevel > 255) {
    check.Add(
        number, tokenColumn, Severity::Warning,
        Joined({level, " is outside 0..255; the timer ends with exit code ",
                std::to_string(exitCode), own ? ", its own exit code for " : "", own ? own : ""}));
  } else if (own) {
    check.Add(number, tokenColumn, Severity::Warning,
              Joined({level, " is the timer's own exit code for ", own}));
  }
  if (const char* sig = StoppingSignalOfExitCode(exitCode))
    check.Add(number, tokenColumn, Severity::Warning,
              Joined({level, " is also the exit code of a timer stopped by ", sig,
                      "; a script cannot tell the event from the stop"}));
  for (size_t n = 1; n <= functionKeys.size(); ++n) {
    const std::optional<int16_t>& key = functionKeys[n - 1];
    if (!key || (*key & 0xFF) != exitCode) continue;
    check.Add(number, tokenColumn, Severity::Warning,
              Joined({level, " is also the errorlevel of F", std::to_string(n),
                      "; a script cannot tell the event from the key"}));
  }

  std::string_view flag = e.forcedFlag;
  if (flag.size() != 1) {
    // A line without its flag takes the subject's first word for one: the
    // subject then loses it.
    size_t at = static_cast<size_t>(flag.data() - line.data()) + flag.size();
    while (at < line.size() && IsBlank(line[at])) ++at;
    const bool none = line.size() - at < 3;
    check.Add(number, column(flag), Severity::Warning,
              Joined({"forced flag ", Quoted(flag), " is not Y or N; it is read as ",
                      IsForcedLetter(flag[0]) ? "Y (forced)" : "N (unforced)",
                      none ? ", and the subject is " : ", and the subject starts at column ",
                      none ? "" : std::to_string(at + 1), none ? "" : ": ", Quoted(e.subject)}));
  }
}

// An event listed after a later event of the same day is passed over once
// the later one has fired, and of two events at one day and time only the
// first ever fires: the list is taken in schedule order within a day. The
// check keeps what it has seen of the lines before, by day and by time.
class OrderCheck {
 public:
  void Check(FileCheck& check, size_t line, size_t timeColumn, std::string_view time,
             const ScheduleEntry& e) {
    const int32_t minutes = int32_t{e.hour} * 60 + e.minute;
    // The first day on which this event comes after a later one, and that one.
    int orderDay = -1;
    Seen later;
    // The first day on which an earlier line has this time, and that line.
    int sameDay = -1;
    size_t sameAs = 0;
    FirstAtTime& first = firstAt_[minutes];
    for (int p = 0; p < 7; ++p) {
      if ((e.days & (1u << p)) == 0) continue;
      Seen& latest = latest_[p];
      if (orderDay < 0 && latest.line != 0 && minutes < latest.minutes) {
        orderDay = p;
        later = latest;
      }
      if (latest.line == 0 || minutes > latest.minutes) latest = {line, minutes, std::string(time)};
      if (first.line[p] == 0) {
        first.line[p] = line;
      } else if (sameDay < 0) {
        sameDay = p;
        sameAs = first.line[p];
      }
    }
    auto warnOrder = [&] {
      check.Add(line, timeColumn, Severity::Warning,
                Joined({time, " is listed after the later ", later.time, " of line ",
                        std::to_string(later.line), " on ", DAY_NAMES[orderDay],
                        "; it is passed over once that one fires"}));
    };
    auto warnSame = [&] {
      check.Add(line, timeColumn, Severity::Warning,
                Joined({"same day and time as line ", std::to_string(sameAs), " (",
                        DAY_NAMES[sameDay], " ", time, "); only the first of them fires"}));
    };
    // Each warning names the first day it holds on; the two come in the
    // order of their days.
    if (orderDay >= 0 && (sameDay < 0 || orderDay <= sameDay)) {
      warnOrder();
      if (sameDay >= 0) warnSame();
    } else if (sameDay >= 0) {
      warnSame();
      if (orderDay >= 0) warnOrder();
    }
  }

 private:
  struct Seen {
    size_t line = 0;  // 0: none yet
    int32_t minutes = 0;
    std::string time;  // as written
  };
  struct FirstAtTime {
    size_t line[7] = {};  // by day; 0: none yet
  };
  Seen latest_[7];  // the latest event so far on each day
  // By time of day as the run reads it (hour * 60 + minute): as many as
  // there are different times in the schedule.
  std::unordered_map<int32_t, FirstAtTime> firstAt_;
};

// The findings of one line go on in the order of their columns.
void HandOn(FileCheck& lineFindings, FileCheck& check, const DiagnosticSink& report) {
  SortByLine(lineFindings);
  for (const Diagnostic& d : lineFindings.diagnostics) {
    check.Tally(d);
    report(d);
  }
  lineFindings.diagnostics.clear();
}

}  // namespace

FileCheck CheckSchedule(TextFile& file, const FunctionKeyLevels& functionKeys,
                        const DiagnosticSink& report) {
  FileCheck check;
  check.opened = true;
  FileCheck found;  // the findings of the line at hand
  OrderCheck order;
  bool broken = false;
  bool anyDay = false;

  std::string line;
  size_t number = 0;
  while (std::optional<PhysicalLine> read = ReadScheduleLine(file, line)) {
    ++number;
    found.WarnLongLine(number, read->length, SCHEDULE_LINE_KEEP, "are read");
    if (ClassifyLine(line) == LineKind::Schedule) {
      ++check.lines;
      ParsedScheduleLine parsed = ParseScheduleLine(line);
      if (parsed.rule != ScheduleRule::None) {
        broken = true;
        found.Add(number, parsed.offset + 1, Severity::Error, RuleText(parsed, line.size()));
      } else {
        CheckFields(found, number, line, parsed, functionKeys);
        const size_t timeColumn = static_cast<size_t>(parsed.time.data() - line.data()) + 1;
        order.Check(found, number, timeColumn, parsed.time, parsed.entry);
        anyDay = anyDay || parsed.entry.days != 0;
      }
    }
    HandOn(found, check, report);
  }

  if (file.ReadFailed()) {
    // The rest of the file is unknown: "no schedule line" would judge a
    // file the run never sees. The lines before the failure stand.
    found.Add(0, 0, Severity::Error, "cannot be read: " + file.Failure().reason);
    HandOn(found, check, report);
    return check;
  }
  if (check.lines == 0) {
    found.Add(0, 0, Severity::Error, "no schedule line (nothing but comments and short lines)");
  } else if (!broken && !anyDay) {
    found.Add(0, 0, Severity::Error, "no event on any day (every day mask is all \"-\")");
  }
  HandOn(found, check, report);
  return check;
}

FileCheck CheckScheduleFile(const WorkDir& dir, const FunctionKeyLevels& functionKeys,
                            const DiagnosticSink& report, const FileReader& reader) {
  FileFailure failure;
  std::unique_ptr<TextFile> file =
      TextFile::Open(dir, SCHEDULE_FILE, OpenMode::Read, &failure, reader);
  if (!file) {
    FileCheck check;
    Diagnostic d{0, 0, Severity::Error, "cannot be opened: " + failure.reason};
    check.Tally(d);
    report(d);
    return check;
  }
  FileCheck check = CheckSchedule(*file, functionKeys, report);
  file->Close();
  return check;
}

}  // namespace zv
