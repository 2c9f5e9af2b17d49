#include "schedule/event_line.h"

#include "text/chars.h"
#include "text/decimal.h"
#include "text/utf8.h"

namespace zv {

std::string_view NextField(std::string_view line, size_t& pos) {
  size_t at = pos < line.size() ? pos : line.size();
  while (at < line.size() && IsBlank(line[at])) ++at;
  const size_t start = at;
  while (at < line.size() && !IsBlank(line[at]) && line[at] != '\n') ++at;
  pos = at;
  return line.substr(start, at - start);
}

int64_t LeadingNumberOrZero(std::string_view text) { return ReadDecimal(text).value_or(0); }

int16_t WrapTo16Bits(int64_t value) {
  // Conversion to a narrower signed type is modular since C++20.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value)));
}

bool IsForcedLetter(char c) { return c == 'Y' || c == 'y'; }
bool IsUnforcedLetter(char c) { return c == 'N' || c == 'n'; }

int16_t Event::Errorlevel() const { return WrapTo16Bits(LeadingNumberOrZero(errorlevelToken)); }

bool Event::IsUnforcedForSelection() const {
  return !forcedFlag.empty() && IsUnforcedLetter(forcedFlag[0]);
}

bool Event::IsShownAsForced() const { return !forcedFlag.empty() && IsForcedLetter(forcedFlag[0]); }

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

}  // namespace

Event MakeEvent(int64_t time, std::string_view errorlevelToken, std::string_view forcedFlag,
                std::string_view subject) {
  Event event{time, std::string(errorlevelToken), std::string(forcedFlag), {}};
  subject = Utf8Head(subject, MAX_SUBJECT);
  // A line longer than the readers take would come back to them as two
  // lines, the second of them a bogus event.
  const size_t head = std::to_string(time).size() + errorlevelToken.size() + forcedFlag.size() + 3;
  const size_t room = MAX_LINE - 1 > head ? MAX_LINE - 1 - head : 0;
  if (subject.size() > room) subject = HeadWithinBytes(subject, room);
  event.subject = subject;
  return event;
}

std::string ComposeEventLine(const Event& event) {
  return std::to_string(event.time) + ' ' + event.errorlevelToken + ' ' + event.forcedFlag + ' ' +
         event.subject + '\n';
}

Event ParseEventLine(std::string_view line) {
  Event event;
  size_t pos = 0;
  event.time = LeadingNumberOrZero(NextField(line, pos));
  event.errorlevelToken = NextField(line, pos);
  event.forcedFlag = NextField(line, pos);
  if (pos < line.size() && IsBlank(line[pos])) ++pos;
  std::string_view subject = line.substr(pos);
  if (!subject.empty() && subject.back() == '\n') subject.remove_suffix(1);
  event.subject = subject;
  return event;
}

}  // namespace zv
