// Arbitrary texts (a subject, a note, a file name, a finding's message,
// split at 0x00 bytes; the first eight bytes an event time) through the
// JSON of the list, the status and the check: every line must be one line of JSON
// with no raw control byte, and read back as the text with each byte that
// is no part of valid UTF-8 replaced by U+FFFD.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "run/json_output.h"
#include "schedule/event_preview.h"
#include "testing/fuzz_support.h"

using namespace zv;

namespace {

using Json = nlohmann::json;

// The length of the valid UTF-8 sequence at `pos`, 0 when there is none,
// by the table of well-formed byte sequences of the Unicode standard.
size_t ValidSequenceAt(std::string_view text, size_t pos) {
  struct Form {
    unsigned char lead0, lead1, second0, second1;
    size_t length;
  };
  static const Form FORMS[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
      {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  for (const Form& f : FORMS) {
    if (at(pos) < f.lead0 || at(pos) > f.lead1) continue;
    if (pos + f.length > text.size()) return 0;
    if (at(pos + 1) < f.second0 || at(pos + 1) > f.second1) return 0;
    for (size_t i = 2; i < f.length; ++i)
      if (at(pos + i) < 0x80 || at(pos + i) > 0xBF) return 0;
    return f.length;
  }

  return 0;
}

std::string Expected(std::string_view text) {
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out += text[pos++];
    } else if (const size_t n = ValidSequenceAt(text, pos)) {
      out.append(text.substr(pos, n));
      pos += n;
    } else {
      out += "\xEF\xBF\xBD";
      ++pos;
    }
  }
  return out;
}

// One line, no raw control byte (C0, DEL or C1 in UTF-8), and JSON.
Json CheckedLine(const std::string& line) {
  fuzz::Check(!line.empty() && line.back() == '\n', "no line end", line);
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    fuzz::Check(c >= 0x20 && c != 0x7F, "raw control byte", line);
    fuzz::Check(c != 0xC2 || static_cast<unsigned char>(line[i + 1]) >= 0xA0, "raw C1 control",
                line);
  }
  Json parsed = Json::parse(line, nullptr, /*allow_exceptions=*/false);
  fuzz::Check(!parsed.is_discarded(), "not JSON", line);
  return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  int64_t time = 1773293400;
  if (input.size() >= sizeof time) {
    std::memcpy(&time, input.data(), sizeof time);
    input.remove_prefix(sizeof time);
  }
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t end = input.find('\0', start);
    parts.emplace_back(input.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  parts.resize(std::max<size_t>(parts.size(), 4));

  PreviewedEvent event;
  event.event = {time, parts[0].substr(0, 3), "Y", parts[0]};
  event.notes = {parts[1]};
  const Json e = CheckedLine(EventJsonLine(event));
  fuzz::Check(e.at("unix") == time, "unix time", parts[0]);
  fuzz::Check(e.at("exit") == (event.event.Errorlevel() & 0xFF), "exit code", parts[0]);
  fuzz::Check(e.at("subject") == Expected(parts[0]), "subject", parts[0]);
  fuzz::Check(e.at("notes").size() == 1 && e.at("notes")[0] == Expected(parts[1]), "notes",
              parts[1]);

  const size_t line = parts[3].size() % 3;  // 0: no line
  const Severity severity =
      std::array{Severity::Error, Severity::Warning, Severity::Note}[parts[1].size() % 3];
  const Diagnostic d{line, line == 2 ? parts[2].size() : 0, severity, parts[3]};
  const Json f = CheckedLine(FindingJsonLine(parts[2], d));
  fuzz::Check(f.at("file") == Expected(parts[2]), "file", parts[2]);
  fuzz::Check(f.at("message") == Expected(parts[3]), "message", parts[3]);
  fuzz::Check(f.contains("line") == (line != 0), "line", parts[3]);
  fuzz::Check(f.at("severity") == std::array{"error", "warning", "note"}[parts[1].size() % 3],
              "severity", parts[3]);
  FileCheck check;
  check.lines = parts[3].size();
  const Json s = CheckedLine(FileJsonLine(parts[2], check));
  fuzz::Check(s.at("file") == Expected(parts[2]) && s.at("lines") == parts[3].size(), "file object",
              parts[2]);
  fuzz::Check(CheckedLine(DirectoryJsonLine(parts[2], check)).at("directory") == Expected(parts[2]),
              "directory object", parts[2]);

  StatusReport status;
  status.waiting = true;
  status.pid = time;
  status.host = parts[2];
  status.next = event.event;
  status.now = static_cast<int64_t>(parts[3].size());
  const Json w = CheckedLine(StatusJsonLine(status));
  fuzz::Check(w.at("host") == (parts[2].empty() ? Json() : Json(Expected(parts[2]))), "host",
              parts[2]);
  Json next = e;  // the event as the list has it, without the list's notes
  next["notes"] = Json::array();
  fuzz::Check(w.at("next") == next, "next", parts[0]);
  status.waiting = false;
  status.leftovers = {parts[3]};
  fuzz::Check(CheckedLine(StatusJsonLine(status)).at("leftovers").at(0) == Expected(parts[3]),
              "leftovers", parts[3]);
  return 0;
}
