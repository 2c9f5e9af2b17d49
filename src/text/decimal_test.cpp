/*
 * Tests that ReadDecimal reads like the C library, stopping at the first non-digit and holding
 * results beyond 64 bits at the limits, and that ClampTo16Bits holds values at the 16-bit limits.
 */
#include "text/decimal.h"

#include <gtest/gtest.h>

#include <limits>

namespace zv {
namespace {

TEST(ReadDecimal, ReadsLikeTheCLibraryAndNeverOverflows) {
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  // Each text is paired with its expected result, nullopt where no digit follows the optional
  // sign.
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {
      {"1773225000 120 N x\n", 1773225000},
      {"005", 5},
      {"  -42abc", -42},
      {"+7", 7},
      {"\t12", 12},
      {"7A", 7},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"- 5", std::nullopt},
      {"999999999999999999 ", 999999999999999999},
      {"-999999999999999999", -999999999999999999},
      {"9223372036854775807", MAX},
      {"9223372036854775808", MAX},
      {"00000000000000000000042", 42},
      {"-9223372036854775808", MIN},
      {"99999999999999999999999", MAX},
      {"-99999999999999999999999", MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text;
  // Without skipping, the blank at the start is not a digit, so nothing is read.
  EXPECT_EQ(ReadDecimal(" 5", /*skipSpace=*/false), std::nullopt);
  EXPECT_EQ(ReadDecimal("-1", /*skipSpace=*/false), -1);
}

TEST(ReadDecimal, ClampKeepsHugeNumbersOutOfRange) {
  EXPECT_EQ(ClampTo16Bits(150), 150);
  EXPECT_EQ(ClampTo16Bits(-5), -5);
  EXPECT_EQ(ClampTo16Bits(65636), 32767);  // would wrap to 100 in 16 bits
  // -65636 lies below the 16-bit range and is held at its lowest value.
  EXPECT_EQ(ClampTo16Bits(-65636), -32768);
}

}  // namespace
}  // namespace zv
