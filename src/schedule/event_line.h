#pragma once
// The event line: the one-line text record of one concrete event, as written
// to EVENTS.TMP, NEXTEVEN.DAT and LASTEVEN.DAT. One way to compose it, two
// ways to take it apart (the full split and the lighter one of the selection).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/file_names.h"

namespace zv {

// Every reader takes at most this many characters of a line, line end
// included; the composer keeps event lines within it.
inline constexpr size_t MAX_LINE = 255;
// The subject as the event line holds it, line end excluded.
inline constexpr size_t MAX_SUBJECT = 98;

// Blanks and tabs both separate fields.
bool IsFieldSeparator(char c);
// The next field at or after `pos`: separators in front are skipped, and a
// field ends at a separator or at the line end. `pos` moves behind it.
std::string_view NextField(std::string_view line, size_t& pos);

// The decimal number at the start of `text` the way the C library reads one
// ("%ld"): leading blanks skipped, an optional sign, then digits. Empty when
// no digit follows; a value beyond 64 bits is held at the nearest limit.
std::optional<int64_t> ParseLeadingNumber(std::string_view text);
// The same, but 0 when nothing is read.
int64_t LeadingNumberOrZero(std::string_view text);
// What "%d" into a 16-bit field keeps: the low 16 bits, as a signed value.
int16_t WrapTo16Bits(int64_t value);

// "<time> <errorlevel token> <flag> <subject>" plus one line end. The subject
// comes without a line end; it is cut to MAX_SUBJECT characters (UTF-8
// characters stay whole) and further if the line would otherwise be longer
// than MAX_LINE with its line end.
std::string ComposeEventLine(int64_t eventTime, std::string_view errorlevelToken,
                             std::string_view forcedFlag, std::string_view subject);
// The same into `line`, whose storage is reused from line to line.
void ComposeEventLineInto(std::string& line, int64_t eventTime, std::string_view errorlevelToken,
                          std::string_view forcedFlag, std::string_view subject);

// The full split of an event line, at blanks: the first token is the event
// time, the second the errorlevel, the third the forced flag, and the subject
// is everything behind the one blank after the flag, less the line end.
// Fields that are missing come out as 0 or empty.
struct EventFields {
  int64_t eventTime = 0;
  int16_t errorlevel = 0;
  std::string forcedFlag;
  std::string subject;
};
EventFields SplitEventLine(std::string_view line);

// What the selection takes from a line: the event time and the forced flag.
struct SelectionFields {
  int64_t eventTime = 0;
  std::string_view forcedFlag;  // points into the line
};
SelectionFields SplitForSelection(std::string_view line);

// The selection passes over an unforced event only when its flag begins with
// N; every other flag (even an empty one) counts as forced there.
bool IsUnforcedForSelection(std::string_view forcedFlag);
// The announcement and the Last event panel show an event as forced only
// when its flag begins with Y.
bool IsShownAsForced(std::string_view forcedFlag);

}  // namespace zv
