#include "semaphore/semaphores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/log_file.h"
#include "settings/settings.h"
#include "support/test_fakes.h"

namespace zv {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr const char* kIllegal = " Error: Illegal value semaphore abort ";

TEST(AbortNumberOfName, ReadsTheExtensionSafely) {
  struct Case {
    const char* name;
    int16_t number;
  };
  const Case cases[] = {
      {"ZVABORT.12", 12},   {"ZVABORT.0", 0},        {"ZVABORT.255", 255},   {"ZVABORT.256", 256},
      {"ZVABORT.ABC", 999}, {"ZVABORT", 999},        {"ZVABORT.", 999},      {"ZVABORT.-1", -1},
      {"ZVABORT.7A", 7},    {"ZVABORT.003", 3},      {"ZVABORT.+5", 5},      {"ZVABORT.-", 999},
      {"ZVABORT. 5", 999},  // no blanks before the number
      // 65548 would wrap round to 12 in 16 bits
      {"ZVABORT.65548", INT16_MAX},
      {"ZVABORT.-65524", INT16_MIN},
      {"ZVABORT.99999999999999999999999999999", INT16_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(AbortNumberOfName(c.name), c.number) << c.name;
}

class Semaphores : public testing::FakeWorld {};

struct AbortCase {
  std::vector<const char*> files;  // abort semaphores present
  int16_t result;
  const char* found;  // "" when nothing is found
  bool illegal;
};

TEST_F(Semaphores, AbortSemaphoreTable) {
  const AbortCase cases[] = {
      {{"ZVABORT.12"}, 12, "ZVABORT.12", false},
      {{"ZVABORT.0"}, 0, "ZVABORT.0", false},
      {{"ZVABORT.255"}, 255, "ZVABORT.255", false},
      {{"ZVABORT.256"}, 3, "ZVABORT.256", true},
      {{"ZVABORT.ABC"}, 3, "ZVABORT.ABC", true},
      {{"ZVABORT"}, 3, "ZVABORT", true},
      {{"ZVABORT.-1"}, 3, "ZVABORT.-1", true},
      {{"ZVABORT.7A"}, 7, "ZVABORT.7A", false},
      {{"ZVABORT.003"}, 3, "ZVABORT.003", false},
      {{"ZVABORT.65548"}, 3, "ZVABORT.65548", true},
      {{"zvabort.12"}, 12, "zvabort.12", false},  // another program's spelling
      {{"ZVABORT.2", "ZVABORT.1"}, 1, "ZVABORT.1", false},
      {{}, NO_SEMAPHORE, "", false},
  };
  for (const AbortCase& c : cases) {
    SCOPED_TRACE(c.files.empty() ? "none" : c.files[0]);
    testing::ScratchDir scratch;
    for (const char* name : c.files) WriteBytes(name, "");
    backend.notices.clear();
    int64_t sleptBefore = ticks.slept;

    EXPECT_EQ(CheckAbortSemaphore(), c.result);
    if (c.result != NO_SEMAPHORE) {
      EXPECT_EQ(AbortValue(), c.result);
      EXPECT_EQ(FoundSemaphoreName(), c.found);
    }
    EXPECT_EQ(ticks.slept - sleptBefore, c.illegal ? 18 : 0);
    EXPECT_EQ(backend.notices, c.illegal ? std::vector<std::string>{kIllegal} : std::vector<std::string>{});
    // finding is not deleting: the exit deletes the file
    for (const char* name : c.files) EXPECT_TRUE(Exists(name));
  }
}

TEST_F(Semaphores, IllegalValueIsLogged) {
  std::filesystem::create_directory("logs");
  WriteBytes("ZVTIMER.INI",
             "Logging = Y\nLogDirectory = logs\nF1= 0\nF2= 0\nF3= 0\nF4= 0\nF5= 0\nF6= 0\nF7= 0\nF8= 0\n"
             "F9= 0\nF10= 0\n");
  LoadSettings();
  ValidateSettings();
  ASSERT_EQ(OpenLog(), 0);
  WriteBytes("ZVABORT.ABC", "");
  EXPECT_EQ(CheckAbortSemaphore(), 3);
  CloseLog();
  EXPECT_EQ(ReadBytes("logs/ZVTIMER.LOG"),
            "** 11 Mar 2026 05:50:00\r\n05:50:00 Error: Illegal value semaphore abort \r\n\r\n\r\n");
}

TEST_F(Semaphores, FirstInSortedOrderWinsEveryTime) {
  for (const char* name : {"ZVABORT.9", "zvabort.5", "ZVABORT.50", "ZVABORT.7"}) WriteBytes(name, "");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CheckAbortSemaphore(), 5);
    EXPECT_EQ(FoundSemaphoreName(), "zvabort.5");
  }
}

TEST_F(Semaphores, DirectoryIsNotASemaphore) {
  std::filesystem::create_directory("ZVABORT.5");
  EXPECT_EQ(CheckAbortSemaphore(), NO_SEMAPHORE);
  WriteBytes("ZVABORT.6", "");
  EXPECT_EQ(CheckAbortSemaphore(), 6);
}

TEST_F(Semaphores, WaitSemaphoreIsCreatedEmptyAndDeleted) {
  WriteBytes("ZVWAIT.SEM", "left by an earlier run");
  EXPECT_EQ(CreateWaitSemaphore(), 0);
  ASSERT_TRUE(Exists("ZVWAIT.SEM"));
  EXPECT_EQ(ReadBytes("ZVWAIT.SEM"), "");
  EXPECT_EQ(DeleteWaitSemaphore(), 0);
  EXPECT_FALSE(Exists("ZVWAIT.SEM"));
  EXPECT_EQ(DeleteWaitSemaphore(), 0);  // already gone: ignored
}

TEST_F(Semaphores, WaitSemaphoreThatCannotBeCreated) {
  std::filesystem::create_directory("ZVWAIT.SEM");
  EXPECT_EQ(CreateWaitSemaphore(), 5);
}

}  // namespace
}  // namespace zv
