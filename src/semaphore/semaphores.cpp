#include "semaphore/semaphores.h"

#include <memory>
#include <utility>

#include "dos/dos_files.h"
#include "dos/text_file.h"
#include "platform/clock.h"
#include "text/decimal.h"
#include "text/exit_codes.h"
#include "text/file_names.h"

namespace zv {
bool CreateWaitSemaphore(const WorkDir& dir, FileFailure* failure) {
  std::unique_ptr<TextFile> file =
      TextFile::Open(dir, WAIT_SEMAPHORE_FILE, OpenMode::ReadWrite, failure);
  if (!file) return false;
  file->Close();
  return true;
}

void DeleteWaitSemaphore(const WorkDir& dir) { DeleteFile(dir, WAIT_SEMAPHORE_FILE); }

bool ScanPacer::Due(const DirectoryLook& look) const {
  if (!searched_ || entries_ <= SMALL_DIRECTORY) return true;
  if (look.mtimeNs != mtimeNs_) return true;
  const int64_t age = look.wallNs - look.mtimeNs;
  if (age > -RECENT_NS && age < RECENT_NS) return true;
  return look.steadyNs - steadyNs_ >= LONGEST_GAP_NS;
}

void ScanPacer::Searched(const DirectoryLook& look, size_t entries) {
  searched_ = true;
  entries_ = entries;
  mtimeNs_ = look.mtimeNs;
  steadyNs_ = look.steadyNs;
}

int16_t AbortNumberOfName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return NO_ABORT_NUMBER;
  // No blank in front of the number. Another program chooses the name: a
  // long run of digits must neither overflow nor wrap into a legal value.
  std::optional<int64_t> number = ReadDecimal(name.substr(dot + 1), /*skipSpace=*/false);
  return number ? ClampTo16Bits(*number) : NO_ABORT_NUMBER;
}

std::optional<AbortSemaphore> FindAbortSemaphore(const WorkDir& dir, ScanPacer& pacer,
                                                 int64_t wallNs, int64_t steadyNs) {
  // Looking at the directory costs one stat; reading it whole every second
  // would cost a large directory a good part of a core.
  const std::optional<int64_t> modified = DirectoryModified(dir);
  const bool looked = modified.has_value();
  const DirectoryLook look{modified.value_or(0), wallNs, steadyNs};
  if (looked && !pacer.Due(look)) return std::nullopt;
  size_t entries = 0;
  std::optional<std::string> found = FindFirstFile(dir, ABORT_SEMAPHORE_PATTERN, &entries);
  if (looked) pacer.Searched(look, entries);
  if (!found) return std::nullopt;
  return AbortSemaphoreOfName(*found);
}

AbortSemaphore AbortSemaphoreOfName(std::string name) {
  AbortSemaphore semaphore;
  semaphore.value = AbortNumberOfName(name);
  semaphore.name = std::move(name);
  if (semaphore.value > 255 || semaphore.value < 0) {
    semaphore.illegal = true;
    semaphore.value = EXIT_ILLEGAL_SEMAPHORE;
  }
  return semaphore;
}

std::vector<AbortName> AbortSemaphoreNames(const WorkDir& dir) {
  std::vector<AbortName> names;
  for (MatchingName& found : FindMatchingNames(dir, ABORT_SEMAPHORE_PATTERN))
    names.push_back({AbortSemaphoreOfName(std::move(found.name)), found.kind});
  return names;
}

bool DeleteAbortSemaphore(const WorkDir& dir, const AbortSemaphore& found, FileFailure* failure) {
  return RemoveIfPresent(dir, found.name, failure);
}

DirectoryLock::~DirectoryLock() { Release(); }

LockResult DirectoryLock::Take(const WorkDir& dir, int64_t now, FileFailure* failure) {
  Release();
  // A directory that cannot be locked (a network share) leaves the lock file
  // alone to decide.
  if (LockDirectory(dir, directoryFd_) == LockResult::Held) return LockResult::Held;
  const LockResult result = LockFile(dir, LOCK_FILE, fd_, failure);
  if (result != LockResult::Locked) {
    Release();
    return result;
  }
  record_ = FormatLockRecord({OwnProcessId(), now});
  // A file open for reading only (another user's) keeps what it holds:
  // --status believes a record only while its process exists.
  WriteLockRecord(fd_, record_);
  return result;
}

std::string FormatLockRecord(const LockRecord& record) {
  return std::to_string(record.pid) + " " + std::to_string(record.since) + "\n";
}

std::optional<LockRecord> ParseLockRecord(std::string_view text) {
  // "<pid> <clock value>" and a line end, nothing else.
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos || text.empty() || text.back() != '\n') return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<int64_t> {
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    for (char c : digits)
      if (c < '0' || c > '9') return std::nullopt;
    return ReadDecimal(digits, /*skipSpace=*/false);
  };
  std::optional<int64_t> pid = number(text.substr(0, blank));
  std::optional<int64_t> since = number(text.substr(blank + 1, text.size() - blank - 2));
  if (!pid || !since) return std::nullopt;
  return LockRecord{*pid, *since};
}

void DirectoryLock::Release() {
  ReleaseLock(fd_);
  ReleaseLock(directoryFd_);
  lookedAt_.reset();
}

LockResult DirectoryLock::Keep(const WorkDir& dir, bool always) {
  if (fd_ < 0) return LockResult::Failed;
  const std::optional<int64_t> modified = DirectoryModified(dir);
  if (!always && modified && lookedAt_ == modified) return LockResult::Locked;
  if (modified) lookedAt_ = modified;
  if (NamesOpenFile(dir, LOCK_FILE, fd_)) return LockResult::Locked;
  int fd = -1;
  FileFailure failure;  // a failure leaves the lock held to decide
  switch (LockFile(dir, LOCK_FILE, fd, &failure)) {
    case LockResult::Locked:
      ReleaseLock(fd_);
      fd_ = fd;
      WriteLockRecord(fd_, record_);
      return LockResult::Locked;
    case LockResult::Held: Release(); return LockResult::Held;
    case LockResult::Failed:
      // Nothing can lock what the name holds now (a directory, say), so no
      // other timer can have taken the directory through it: the lock held
      // still decides.
      return LockResult::Locked;
  }
  return LockResult::Failed;
}

}  // namespace zv
