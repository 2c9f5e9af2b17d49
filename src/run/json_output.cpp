#include "run/json_output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "schedule/due_check.h"
#include "schedule/event_preview.h"
#include "text/month_names.h"
#include "text/utf8.h"

namespace zv {
namespace {

// Keys stay in the order they are set, as the manual page lists them.
using Json = nlohmann::ordered_json;

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// `text` as valid UTF-8: each byte that is no part of a valid sequence
// becomes U+FFFD, one for each byte, as SafeText shows one "\xFF" for each.
std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out += text[pos++];
      continue;
    }
    const size_t length = Utf8SequenceLength(text.substr(pos));
    if (length == 0) {
      out += REPLACEMENT;
      ++pos;
    } else {
      out.append(text.substr(pos, length));
      pos += length;
    }
  }
  return out;
}

// The object as one line. The library escapes quotes, backslashes and the
// C0 controls; DEL and the C1 controls (U+0080..U+009F, "\xC2\x80" to
// "\xC2\x9F" in valid UTF-8, which every string here is) are escaped here.
std::string Line(const Json& object) {
  const std::string dumped = object.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(dumped.size() + 1);
  for (size_t i = 0; i < dumped.size(); ++i) {
    const auto byte = static_cast<unsigned char>(dumped[i]);
    const bool c1 =
        byte == 0xC2 && i + 1 < dumped.size() && static_cast<unsigned char>(dumped[i + 1]) < 0xA0;
    if (byte != 0x7F && !c1) {
      out += dumped[i];
      continue;
    }
    const unsigned code = c1 ? static_cast<unsigned char>(dumped[++i]) : byte;
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
    out += escaped;
  }
  out += '\n';
  return out;
}

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Note: break;
  }
  return "note";
}

Json EventObject(const PreviewedEvent& event) {
  const Event& e = event.event;
  Json notes = Json::array();
  for (const std::string& note : EventNotes(event)) notes.push_back(ValidUtf8(note));
  Json object;
  object["time"] = IsoLocalTime(e.time);
  object["unix"] = e.time;
  object["day"] = WeekdayAbbreviation(ClockValueToLocal(e.time).dayOfWeek);
  // The code a run ends with: the process keeps the low eight bits.
  object["exit"] = e.Errorlevel() & 0xFF;
  object["forced"] = e.IsShownAsForced();
  object["subject"] = ValidUtf8(e.subject);
  object["notes"] = std::move(notes);
  return object;
}

}  // namespace

std::string IsoLocalTime(int64_t value) {
  const DosDateTime t = ClockValueToLocal(value);
  const int64_t offset = UtcOffsetOf(value);
  const int64_t size = std::llabs(offset);
  const int hours = static_cast<int>(size / 3600);
  const int minutes = static_cast<int>(size / 60 % 60);
  const int seconds = static_cast<int>(size % 60);
  char text[48];
  int n =
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                    t.day, t.hour, t.minute, t.second, offset < 0 ? '-' : '+', hours, minutes);
  // A zone whose offset has seconds (a rule such as "<+0130>-1:30:15"): its
  // local time agrees with the unix time only with them.
  if (seconds != 0 && n > 0)
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ":%02d", seconds);
  return text;
}

std::string EventJsonLine(const PreviewedEvent& event) { return Line(EventObject(event)); }

std::string StatusJsonLine(const StatusReport& status) {
  Json object;
  if (!status.waiting) {
    object["state"] = "none";
    Json leftovers = Json::array();
    for (const std::string& name : status.leftovers) leftovers.push_back(ValidUtf8(name));
    object["leftovers"] = std::move(leftovers);
    object["stale_lock"] = status.staleLock;
    return Line(object);
  }
  object["state"] = "waiting";
  object["pid"] = status.pid ? Json(*status.pid) : Json(nullptr);
  object["since"] = status.since ? Json(IsoLocalTime(*status.since)) : Json(nullptr);
  object["host"] = status.host.empty() ? Json(nullptr) : Json(ValidUtf8(status.host));
  if (status.next) {
    PreviewedEvent next;
    next.event = *status.next;
    object["next"] = EventObject(next);
    object["seconds_left"] = SecondsLeft(*status.next, status.now);
  } else {
    object["next"] = nullptr;
    object["seconds_left"] = nullptr;
  }
  Json changed = Json::array();
  for (const std::string& name : status.changed) changed.push_back(name);
  object["changed"] = std::move(changed);
  return Line(object);
}

std::string FindingJsonLine(std::string_view file, const Diagnostic& diagnostic) {
  Json object;
  object["type"] = "finding";
  object["file"] = ValidUtf8(file);
  if (diagnostic.line != 0) {
    object["line"] = diagnostic.line;
    if (diagnostic.column != 0) object["column"] = diagnostic.column;
  }
  object["severity"] = SeverityName(diagnostic.severity);
  object["message"] = ValidUtf8(diagnostic.text);
  return Line(object);
}

std::string FileJsonLine(std::string_view file, const FileCheck& check) {
  Json object;
  object["type"] = "file";
  object["file"] = ValidUtf8(file);
  object["lines"] = check.lines;
  object["errors"] = check.Count(Severity::Error);
  object["warnings"] = check.Count(Severity::Warning);
  object["notes"] = check.Count(Severity::Note);
  return Line(object);
}

std::string DirectoryJsonLine(std::string_view name, const FileCheck& check) {
  Json object;
  object["type"] = "directory";
  object["directory"] = ValidUtf8(name);
  object["errors"] = check.Count(Severity::Error);
  object["warnings"] = check.Count(Severity::Warning);
  object["notes"] = check.Count(Severity::Note);
  return Line(object);
}

}  // namespace zv
