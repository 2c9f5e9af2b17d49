#pragma once
// Numbers in text the way the C library reads them: an optional sign, then
// digits; reading stops at the first other character.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zv {

// The whole text is a decimal number: an optional sign and digits only.
bool IsDecimalNumber(std::string_view text);

// The decimal number at the start of `text`; white space in front is passed
// over when `skipSpace`. Empty when no digit follows. A number beyond 64 bits
// is held at the nearest limit: text from outside must not overflow.
std::optional<int64_t> ReadDecimal(std::string_view text, bool skipSpace = true);

// Held within the 16-bit range, so that a huge number stays out of any
// range of valid values instead of wrapping into one.
int16_t ClampTo16Bits(int64_t value);

}  // namespace zv
