#pragma once
// The function keys' errorlevels as the checks compare an event's
// errorlevel with them.
#include <array>
#include <cstdint>
#include <optional>

namespace zv {

// F1 to F10; nothing for a key that ends no wait.
using FunctionKeyLevels = std::array<std::optional<int16_t>, 10>;

}  // namespace zv
