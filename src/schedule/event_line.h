#pragma once
// The event: one concrete occurrence of a schedule line, and the event line,
// its one-line text record in EVENTS.TMP, NEXTEVEN.DAT and LASTEVEN.DAT. An
// event is taken apart once where its line is read and composed once where
// it is written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

// Every reader takes at most this many characters of a line, line end
// included; the composer keeps event lines within it.
inline constexpr size_t MAX_LINE = 255;
// The subject as the event line holds it, line end excluded.
inline constexpr size_t MAX_SUBJECT = 98;

// The next field at or after `pos`: blanks and tabs in front are skipped,
// and a field ends at a blank, a tab or the line end. `pos` moves behind it.
std::string_view NextField(std::string_view line, size_t& pos);

// The decimal number at the start of `text` the way the C library reads one
// ("%ld"), 0 when there is none.
int64_t LeadingNumberOrZero(std::string_view text);
// What "%d" into a 16-bit field keeps: the low 16 bits, as a signed value.
int16_t WrapTo16Bits(int64_t value);

// The letters of the forced flag: Y marks a forced event, N an unforced
// one, in either case.
bool IsForcedLetter(char c);
bool IsUnforcedLetter(char c);

struct Event {
  int64_t time = 0;             // the event time, a clock value
  std::string errorlevelToken;  // as the schedule line wrote it
  std::string forcedFlag;       // as the schedule line wrote it
  std::string subject;          // without a line end

  // The token read as a decimal number, low 16 bits; 0 when it is none.
  int16_t Errorlevel() const;
  // The selection passes over an unforced event only when its flag begins
  // with N; every other flag (even an empty one) counts as forced there.
  bool IsUnforcedForSelection() const;
  // The announcement and the Last event panel show an event as forced only
  // when its flag begins with Y.
  bool IsShownAsForced() const;

  bool operator==(const Event&) const = default;
};

// The event of a schedule line at `time`, its subject cut the way the event
// line holds it: to MAX_SUBJECT characters (UTF-8 characters stay whole), and
// further where the line would otherwise be longer than MAX_LINE with its
// line end.
Event MakeEvent(int64_t time, std::string_view errorlevelToken, std::string_view forcedFlag,
                std::string_view subject);

// "<time> <errorlevel token> <flag> <subject>" plus one line end.
std::string ComposeEventLine(const Event& event);

// An event line taken apart at blanks: the first token is the event time,
// the second the errorlevel token, the third the forced flag, and the
// subject is everything behind the one blank after the flag, less the line
// end. Fields that are missing come out as 0 or empty.
Event ParseEventLine(std::string_view line);

}  // namespace zv
