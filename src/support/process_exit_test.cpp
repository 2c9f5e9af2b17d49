/*
 * Tests EndProcess. A throwing handler sees only the low eight bits, no handler means a real exit,
 * and a handler that returns makes the process abort.
 */
#include "support/process_exit.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/test_fakes.h"

namespace zv {
namespace {

TEST(ProcessExit, EndsWithTheLowEightBits) {
  testing::ThrowingExit exiter;
  SetProcessExit(&exiter);
  const std::vector<std::pair<int, int>> cases = {
      {0, 0}, {1, 1}, {2, 2}, {120, 120}, {255, 255}, {256, 0}, {300, 44}, {-1, 255}, {9999, 15}};
  for (auto [errorlevel, code] : cases) {
    try {
      EndProcess(errorlevel);
      ADD_FAILURE() << "returned for " << errorlevel;
    } catch (const testing::ProcessEnded& e) {
      EXPECT_EQ(e.code, code) << errorlevel;
    }
  }
  // Reset, so that later tests end through std::exit.
  SetProcessExit(nullptr);
}

TEST(ProcessExitDeathTest, WithoutHandlerTheProcessExits) {
  SetProcessExit(nullptr);
  // 258 & 0xFF is 2.
  EXPECT_EXIT(EndProcess(258), ::testing::ExitedWithCode(2), "");
}

class ReturningExit : public ProcessExit {
 public:
  void Exit(int) override {}
};

TEST(ProcessExitDeathTest, HandlerThatReturnsAborts) {
  EXPECT_DEATH(
      {
        ReturningExit exiter;
        SetProcessExit(&exiter);
        EndProcess(3);
      },
      "");
}

}  // namespace
}  // namespace zv
