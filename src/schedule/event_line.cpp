#include "schedule/event_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "support/console/utf8.h"
#include "support/decimal.h"

namespace zv {

namespace {

// What each byte is to the field splitter: a separator (blank, tab), the
// line end, or part of a field. One table lookup per byte, since every line
// of the schedule and the event list goes through the splitter.
enum : uint8_t { kInField = 0, kSeparator = 1, kLineEnd = 2 };
constexpr std::array<uint8_t, 256> kByteClass = [] {
  std::array<uint8_t, 256> table{};
  table[' '] = table['\t'] = kSeparator;
  table['\n'] = kLineEnd;
  return table;
}();

uint8_t ClassOf(char c) { return kByteClass[static_cast<unsigned char>(c)]; }

}  // namespace

bool IsFieldSeparator(char c) { return ClassOf(c) == kSeparator; }

std::string_view NextField(std::string_view line, size_t& pos) {
  const size_t size = line.size();
  size_t at = std::min(pos, size);
  while (at < size && ClassOf(line[at]) == kSeparator) ++at;
  const size_t start = at;
  while (at < size && ClassOf(line[at]) == kInField) ++at;
  pos = at;
  return line.substr(start, at - start);
}

namespace {

// The longest head of `text` of at most `bytes` bytes that does not end
// inside a UTF-8 sequence.
std::string_view HeadWithinBytes(std::string_view text, size_t bytes) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t len = Utf8SequenceLength(text.substr(pos));
    if (len == 0) len = 1;
    if (pos + len > bytes) break;
    pos += len;
  }
  return text.substr(0, pos);
}

std::string_view WithoutLineEnd(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<int64_t> ParseLeadingNumber(std::string_view text) { return ReadDecimal(text); }

int64_t LeadingNumberOrZero(std::string_view text) { return ParseLeadingNumber(text).value_or(0); }

int16_t WrapTo16Bits(int64_t value) {
  // Conversion to a narrower signed type is modular since C++20.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value)));
}

void ComposeEventLineInto(std::string& line, int64_t eventTime, std::string_view errorlevelToken,
                          std::string_view forcedFlag, std::string_view subject) {
  char time[24];
  const char* timeEnd = std::to_chars(time, time + sizeof time, eventTime).ptr;
  line.assign(time, static_cast<size_t>(timeEnd - time));
  line += ' ';
  line += errorlevelToken;
  line += ' ';
  line += forcedFlag;
  line += ' ';
  subject = Utf8Head(subject, MAX_SUBJECT);
  // A line longer than the readers take would come back to them as two
  // lines, the second of them a bogus event.
  size_t room = MAX_LINE - 1 > line.size() ? MAX_LINE - 1 - line.size() : 0;
  if (subject.size() > room) subject = HeadWithinBytes(subject, room);
  line += subject;
  line += '\n';
}

std::string ComposeEventLine(int64_t eventTime, std::string_view errorlevelToken,
                             std::string_view forcedFlag, std::string_view subject) {
  std::string line;
  ComposeEventLineInto(line, eventTime, errorlevelToken, forcedFlag, subject);
  return line;
}

EventFields SplitEventLine(std::string_view line) {
  EventFields fields;
  size_t pos = 0;
  fields.eventTime = LeadingNumberOrZero(NextField(line, pos));
  fields.errorlevel = WrapTo16Bits(LeadingNumberOrZero(NextField(line, pos)));
  fields.forcedFlag = std::string(NextField(line, pos));
  if (pos < line.size() && IsFieldSeparator(line[pos])) ++pos;
  fields.subject = std::string(WithoutLineEnd(line.substr(pos)));
  return fields;
}

SelectionFields SplitForSelection(std::string_view line) {
  SelectionFields fields;
  size_t pos = 0;
  fields.eventTime = LeadingNumberOrZero(NextField(line, pos));
  NextField(line, pos);
  fields.forcedFlag = NextField(line, pos);
  return fields;
}

bool IsUnforcedForSelection(std::string_view forcedFlag) {
  return !forcedFlag.empty() && (forcedFlag[0] == 'N' || forcedFlag[0] == 'n');
}

bool IsShownAsForced(std::string_view forcedFlag) {
  return !forcedFlag.empty() && (forcedFlag[0] == 'Y' || forcedFlag[0] == 'y');
}

}  // namespace zv
