/*
 * Reads signed decimal numbers from outside text. IsDecimalNumber checks a whole string,
 * ReadDecimal takes the number at the start and holds it at the 64-bit limits, and ClampTo16Bits
 * narrows by holding at the 16-bit limits.
 */
#include "text/decimal.h"

#include <algorithm>
#include <limits>

#include "text/chars.h"

namespace zv {

bool IsDecimalNumber(std::string_view text) {
  // The sign is stripped first, so "+" or "-" alone leaves empty text and is refused.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

std::optional<int64_t> ReadDecimal(std::string_view text, bool skipSpace) {
  size_t pos = 0;
  if (skipSpace)
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const size_t first = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  if (pos == first) return std::nullopt;
  // Accumulate on the negative side, which reaches one further than the
  // positive one, and stop at the limit rather than overflow.
  constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  for (size_t i = first; i < pos; ++i) {
    const int digit = text[i] - '0';
    // The bound is where value * 10 - digit would pass lowest. At -922337203685477580 digit 8
    // still fits, since the bound is (lowest + 8) / 10, the same number; digit 9 gives
    // -922337203685477579, so reading stops.
    if (value < (lowest + digit) / 10)
      return negative ? lowest : std::numeric_limits<int64_t>::max();
    value = value * 10 - digit;
  }
  if (negative) return value;
  // Only "9223372036854775808" and larger reach lowest unsigned, and lowest has no positive
  // negation.
  return value == lowest ? std::numeric_limits<int64_t>::max() : -value;
}

int16_t ClampTo16Bits(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

}  // namespace zv
