#include "semaphore/semaphores.h"

#include <memory>

#include "log/log_file.h"
#include "screen/main_window.h"
#include "support/decimal.h"
#include "support/dos/text_file.h"
#include "support/tick_timer.h"

namespace zv {
namespace {

constexpr const char* kWaitSemaphore = "ZVWAIT.SEM";
constexpr int16_t kNoNumber = 999;
constexpr int16_t kIllegalValue = 3;
constexpr int32_t kIllegalPause = 18;  // long enough to read the message

constexpr const char* kLockFile = "ZVTIMER.LCK";

int16_t abortValue = kNoNumber;
std::string foundName;
int lockFd = -1;
ScanPacer pacer;

}  // namespace

int CreateWaitSemaphore() {
  std::unique_ptr<TextFile> file = TextFile::Open(kWaitSemaphore, OpenMode::ReadWrite);
  if (!file) return 5;
  file->Close();
  return 0;
}

int DeleteWaitSemaphore() {
  DeleteFile(kWaitSemaphore);
  return 0;
}

int16_t AbortNumberOfName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return kNoNumber;
  // No blank in front of the number. Another program chooses the name: a
  // long run of digits must neither overflow nor wrap into a legal value.
  std::optional<int64_t> number = ReadDecimal(name.substr(dot + 1), /*skipSpace=*/false);
  return number ? ClampTo16Bits(*number) : kNoNumber;
}

int16_t CheckAbortSemaphore() {
  // Looking at the directory costs one stat; reading it whole every second
  // would cost a large directory a good part of a core.
  DirectoryLook look;
  const bool looked = LookAtCurrentDirectory(look);
  if (looked && !pacer.Due(look)) return NO_SEMAPHORE;
  size_t entries = 0;
  std::optional<std::string> found = FindFirstFile("ZVABORT.*", &entries);
  if (looked) pacer.Searched(look, entries);
  if (!found) return NO_SEMAPHORE;
  foundName = *found;
  abortValue = AbortNumberOfName(foundName);
  if (abortValue > 255 || abortValue < 0) {
    constexpr const char* kIllegal = " Error: Illegal value semaphore abort ";
    WriteLogLine(kIllegal);
    ShowMessage(kIllegal);
    PauseTicks(kIllegalPause);
    abortValue = kIllegalValue;
  }
  return abortValue;
}

bool DeleteFoundSemaphore() { return foundName.empty() || RemoveIfPresent(foundName); }

LockResult LockWorkingDirectory() {
  UnlockWorkingDirectory();
  return LockFile(kLockFile, lockFd);
}

bool WorkingDirectoryLocked() { return lockFd >= 0; }

void UnlockWorkingDirectory() { ReleaseLock(lockFd); }

int16_t AbortValue() { return abortValue; }

const std::string& FoundSemaphoreName() { return foundName; }

}  // namespace zv
